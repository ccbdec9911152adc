#include "Utils/Logging/Log.h"

#include <mutex>
#include <unordered_set>
#include <vector>

// Reads the qualified function name out of the compiler's pretty function text: "bool MemMap::SetPos(size_t)"
// gives "MemMap::SetPos". The text is split into tokens (names, operator names, bracket groups), the first
// bracket group that follows a name is the parameter list, and the name is the chain of scope-separated
// components before it. Lambda and local-class components after it are kept without their parameter lists.

namespace LogDetail
{
namespace
{
enum class TokenKind
{
    Identifier, // also operator names: "operator<", "operator bool", "operator()"
    Scope,      // "::"
    Angle,      // <...>
    Paren,      // (...)
    Brace,      // {...}
    Bracket,    // [...], GCC's ABI tags
    Space,
    Other
};

struct Token
{
    TokenKind kind;
    size_t begin;
    size_t end;
};

// Deeper nesting of declarator groups than this is not looked into.
constexpr int kMaxDepth = 16;

bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '~';
}

bool IsOperatorSymbol(char c)
{
    static const char kSymbols[] = "+-*/%^&|!=<>,";
    for (const char* s = kSymbols; *s != '\0'; ++s)
    {
        if (*s == c)
            return true;
    }
    return false;
}

// End of the bracket group that opens at begin; the text's end when it is not closed. Only brackets of
// the group's own kind nest, except that an angle group ignores angles inside parentheses.
size_t GroupEnd(const std::string& text, size_t begin)
{
    const char open = text[begin];
    const char close = open == '(' ? ')' : open == '<' ? '>' : open == '{' ? '}' : ']';
    int depth = 0;
    int parens = 0;
    for (size_t i = begin; i < text.size(); ++i)
    {
        const char c = text[i];
        if (open == '<' && c == '(')
            ++parens;
        else if (open == '<' && c == ')' && parens > 0)
            --parens;
        else if (parens > 0)
            continue;
        else if (c == open)
            ++depth;
        else if (c == close && --depth == 0)
            return i + 1;
    }
    return text.size();
}

// End of the operator name that starts with the keyword at begin.
size_t OperatorEnd(const std::string& text, size_t begin)
{
    size_t i = begin + 8; // "operator"
    const size_t size = text.size();
    if (i + 1 < size && ((text[i] == '(' && text[i + 1] == ')') || (text[i] == '[' && text[i + 1] == ']')))
        return i + 2;
    if (i + 1 < size && text[i] == '"' && text[i + 1] == '"')
    {
        i += 2;
        while (i < size && (text[i] == ' ' || IsIdentifierChar(text[i])))
            ++i;
        return i;
    }
    if (i < size && IsOperatorSymbol(text[i]))
    {
        while (i < size && IsOperatorSymbol(text[i]))
            ++i;
        return i;
    }
    // A conversion operator, "operator new" or "operator delete": the type runs to the parameter list.
    size_t typeEnd = i;
    while (typeEnd < size && text[typeEnd] != '(')
        typeEnd = text[typeEnd] == '<' ? GroupEnd(text, typeEnd) : typeEnd + 1;
    while (typeEnd > i && text[typeEnd - 1] == ' ')
        --typeEnd;
    return typeEnd;
}

std::vector<Token> Tokenize(const std::string& text, size_t begin, size_t end)
{
    std::vector<Token> tokens;
    size_t i = begin;
    while (i < end)
    {
        const char c = text[i];
        size_t next = i + 1;
        TokenKind kind = TokenKind::Other;
        if (IsIdentifierChar(c))
        {
            while (next < end && IsIdentifierChar(text[next]))
                ++next;
            if (text.compare(i, next - i, "operator") == 0)
                next = OperatorEnd(text, i);
            kind = TokenKind::Identifier;
        }
        else if (c == ':' && next < end && text[next] == ':')
        {
            ++next;
            kind = TokenKind::Scope;
        }
        else if (c == '<' || c == '(' || c == '{' || c == '[')
        {
            next = GroupEnd(text, i);
            kind = c == '<'   ? TokenKind::Angle
                   : c == '(' ? TokenKind::Paren
                   : c == '{' ? TokenKind::Brace
                              : TokenKind::Bracket;
        }
        else if (c == ' ')
        {
            kind = TokenKind::Space;
        }
        next = std::min(std::max(next, i + 1), end);
        tokens.push_back({kind, i, next});
        i = next;
    }
    return tokens;
}

class NameParser
{
public:
    explicit NameParser(const std::string& text) : m_text(text) {}

    // The qualified name in [begin, end), or empty when it holds no parameter list.
    std::string Parse(size_t begin, size_t end, int depth)
    {
        const std::vector<Token> tokens = Tokenize(m_text, begin, end);
        for (size_t i = 0; i < tokens.size(); ++i)
        {
            if (tokens[i].kind != TokenKind::Paren)
                continue;
            if (i > 0 && FollowsName(tokens[i - 1]))
                return NameBefore(tokens, i) + LocalSuffix(tokens, i + 1);
            // A declarator group such as "(* Class::Function(int))": the name is inside.
            if (depth < kMaxDepth)
            {
                std::string inner = Parse(tokens[i].begin + 1, tokens[i].end - 1, depth + 1);
                if (!inner.empty())
                    return inner;
            }
        }
        return std::string();
    }

private:
    // Operator names are spelled with a space before the symbol, as the system's other tools show them:
    // "operator []", "operator =", "operator ()".
    std::string Text(const Token& token) const
    {
        std::string text = m_text.substr(token.begin, token.end - token.begin);
        constexpr size_t kKeyword = 8; // "operator"
        if (token.kind == TokenKind::Identifier && text.size() > kKeyword &&
            text.compare(0, kKeyword, "operator") == 0 && text[kKeyword] != ' ' &&
            (text[kKeyword] == '~' || !IsIdentifierChar(text[kKeyword])))
            text.insert(kKeyword, 1, ' ');
        return text;
    }

    bool FollowsName(const Token& token) const
    {
        if (token.kind == TokenKind::Angle || token.kind == TokenKind::Bracket)
            return true;
        if (token.kind != TokenKind::Identifier)
            return false;
        static const char* const kKeywords[] = {"decltype", "noexcept", "throw",      "sizeof",
                                                "alignof",  "typeof",   "__typeof__", "__attribute__"};
        for (const char* keyword : kKeywords)
        {
            if (m_text.compare(token.begin, token.end - token.begin, keyword) == 0)
                return false;
        }
        return true;
    }

    // Scope-separated components ending right before the parameter list at index paren; ABI tags dropped.
    std::string NameBefore(const std::vector<Token>& tokens, size_t paren) const
    {
        size_t first = paren;
        while (first > 0)
        {
            const TokenKind kind = tokens[first - 1].kind;
            if (kind == TokenKind::Space || kind == TokenKind::Other)
                break;
            // A parenthesised component only when a scope follows it: "(anonymous namespace)::".
            if (kind == TokenKind::Paren && tokens[first].kind != TokenKind::Scope)
                break;
            --first;
        }
        std::string name;
        for (size_t i = first; i < paren; ++i)
        {
            if (tokens[i].kind != TokenKind::Bracket)
                name += Text(tokens[i]);
        }
        return name;
    }

    // "::<lambda(int)>", "::(anonymous class)::operator()" and the like after the parameter list.
    std::string LocalSuffix(const std::vector<Token>& tokens, size_t i) const
    {
        std::string suffix;
        while (i + 1 < tokens.size() && tokens[i].kind == TokenKind::Scope)
        {
            const Token& component = tokens[i + 1];
            if (component.kind == TokenKind::Angle)
                suffix += "::" + WithoutParameters(Text(component));
            else if (component.kind == TokenKind::Identifier || component.kind == TokenKind::Paren ||
                     component.kind == TokenKind::Brace)
                suffix += "::" + Text(component);
            else
                break;
            i += 2;
            while (i < tokens.size() &&
                   (tokens[i].kind == TokenKind::Angle || tokens[i].kind == TokenKind::Bracket))
            {
                if (tokens[i].kind == TokenKind::Angle)
                    suffix += Text(tokens[i]);
                ++i;
            }
            if (i < tokens.size() && tokens[i].kind == TokenKind::Paren)
                ++i;
        }
        return suffix;
    }

    // "<lambda(int)>" gives "<lambda>".
    static std::string WithoutParameters(const std::string& angle)
    {
        const size_t open = angle.find('(');
        if (open == std::string::npos || angle.empty() || angle.back() != '>')
            return angle;
        return angle.substr(0, open) + ">";
    }

    const std::string& m_text;
};
} // namespace

std::string QualifiedFunctionName(const char* prettyFunction)
{
    if (prettyFunction == nullptr)
        return std::string();
    std::string text(prettyFunction);
    // GCC appends the template arguments: "T f(T) [with T = int]".
    const size_t with = text.find(" [with ");
    if (with != std::string::npos)
        text.erase(with);
    std::string name = NameParser(text).Parse(0, text.size(), 0);
    return name.empty() ? text : name;
}

const char* InternFunctionName(const char* prettyFunction)
{
    // Never freed: call sites keep the pointer for the rest of the process, exit handlers included.
    static std::mutex* const s_mutex = new std::mutex();
    static std::unordered_set<std::string>* const s_names = new std::unordered_set<std::string>();
    std::string name = QualifiedFunctionName(prettyFunction);
    std::lock_guard<std::mutex> lock(*s_mutex);
    return s_names->insert(std::move(name)).first->c_str();
}
} // namespace LogDetail
