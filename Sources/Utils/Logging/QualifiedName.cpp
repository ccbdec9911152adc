#include "Utils/Logging/Log.h"

#include <cstring>

namespace LogDetail
{
namespace
{
// Index of the '(' that opens the parameter list ending at close, or npos.
size_t MatchingOpen(const std::string& text, size_t close)
{
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;)
    {
        if (text[i] == ')')
            ++depth;
        else if (text[i] == '(' && --depth == 0)
            return i;
    }
    return std::string::npos;
}

// Start of the name that ends at end: after the last space outside brackets.
size_t NameStart(const std::string& text, size_t end)
{
    int depth = 0;
    for (size_t i = end; i-- > 0;)
    {
        const char c = text[i];
        if (c == '>' || c == ')' || c == ']')
            ++depth;
        else if ((c == '<' || c == '(' || c == '[') && depth > 0)
            --depth;
        else if (c == ' ' && depth == 0)
        {
            // "operator ()" style spellings keep their keyword.
            static const char kOperator[] = "operator";
            const size_t len = sizeof(kOperator) - 1;
            if (i >= len && text.compare(i - len, len, kOperator) == 0)
                continue;
            return i + 1;
        }
    }
    return 0;
}
} // namespace

std::string QualifiedFunctionName(const char* prettyFunction)
{
    if (prettyFunction == nullptr)
        return std::string();
    std::string text(prettyFunction);
    const size_t with = text.find(" [with ");
    if (with != std::string::npos)
        text.erase(with);

    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return text;
    size_t open = MatchingOpen(text, close);
    if (open == std::string::npos)
        return text;
    // "operator()(int)": the parameter list is the second pair.
    static const char kCallOperator[] = "operator()";
    const size_t callLen = sizeof(kCallOperator) - 1;
    if (open >= 2 && open + 1 < text.size() && text[open - 1] == ')' && text[open - 2] == '(' &&
        open >= callLen && text.compare(open - callLen, callLen, kCallOperator) == 0)
    {
        return text.substr(NameStart(text, open), open - NameStart(text, open));
    }
    const size_t start = NameStart(text, open);
    return text.substr(start, open - start);
}
} // namespace LogDetail
