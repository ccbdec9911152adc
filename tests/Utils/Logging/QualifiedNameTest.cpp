/*
 * Checks how a compiler's full function signature is cut down to the qualified name that log
 * entries show. A table pairs signatures with expected names, and malformed texts check that
 * parsing always comes back. Further tests check that equal names are interned to one pointer, and
 * that failing ZOV_CHECK calls in templates, operators and a lambda reach the log under the
 * expected names, which ties the parser to real call sites.
 */
#include "LogRecorder.h"

#include "Utils/Logging/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One row of the table: the signature as the compiler writes it and the name expected from it.
struct NameCase
{
    const char* pretty;
    const char* name;
};

// Texts as GCC and Clang spell them.
const NameCase kCases[] = {
    {"bool MemMap::SetPos(size_t)", "MemMap::SetPos"},
    {"void ZOV::FilePresenter::OnCaptureFileProgressCanceled()",
     "ZOV::FilePresenter::OnCaptureFileProgressCanceled"},
    {"ZOV::MemMap::MemMap()", "ZOV::MemMap::MemMap"},
    {"virtual ZOV::MemMap::~MemMap()", "ZOV::MemMap::~MemMap"},
    {"int main()", "main"},
    {"int main(int, char**)", "main"},
    {"virtual void ZOV::MemMap::V() const volatile &", "ZOV::MemMap::V"},
    {"std::string ZOV::MemMap::Name() const", "ZOV::MemMap::Name"},
    {"std::string ZOV::MemMap::Name[abi:cxx11]() const", "ZOV::MemMap::Name"},
    {"std::function<void(int)> ZOV::MemMap::MakeFn()", "ZOV::MemMap::MakeFn"},
    {"static void (* ZOV::MemMap::FnPtr(int))(int)", "ZOV::MemMap::FnPtr"},
    {"decltype (x) ZOV::Get()", "ZOV::Get"},
    {"decltype(x) ZOV::Get()", "ZOV::Get"},
    // templates
    {"T ZOV::MemMap::Get(T) [with T = int]", "ZOV::MemMap::Get"},
    {"void ZOV::Tpl<T>::F(std::map<T, int>) [with T = int]", "ZOV::Tpl<T>::F"},
    {"static U ZOV::Tpl<T>::G() [with U = std::vector<std::pair<int, int> >; T = int]", "ZOV::Tpl<T>::G"},
    {"void ZOV::f<int>(int)", "ZOV::f<int>"},
    {"std::map<int, std::function<bool(int, int)> > ZOV::Table()", "ZOV::Table"},
    // operators
    {"bool ZOV::MemMap::operator<(const ZOV::MemMap&) const", "ZOV::MemMap::operator <"},
    {"bool ZOV::MemMap::operator<=(int)", "ZOV::MemMap::operator <="},
    {"ZOV::MemMap& ZOV::MemMap::operator<<(int)", "ZOV::MemMap::operator <<"},
    {"bool ZOV::MemMap::operator>>(int)", "ZOV::MemMap::operator >>"},
    {"bool ZOV::MemMap::operator->()", "ZOV::MemMap::operator ->"},
    {"bool ZOV::MemMap::operator==(const ZOV::MemMap&) const", "ZOV::MemMap::operator =="},
    {"bool ZOV::MemMap::operator()(int)", "ZOV::MemMap::operator ()"},
    {"bool ZOV::MemMap::operator()()", "ZOV::MemMap::operator ()"},
    {"bool ZOV::MemMap::operator[](int)", "ZOV::MemMap::operator []"},
    {"ZOV::MemMap& ZOV::MemMap::operator=(const ZOV::MemMap&)", "ZOV::MemMap::operator ="},
    {"bool ZOV::MemMap::operator!=(const ZOV::MemMap&) const", "ZOV::MemMap::operator !="},
    {"bool ZOV::MemMap::operator!() const", "ZOV::MemMap::operator !"},
    {"int ZOV::MemMap::operator~() const", "ZOV::MemMap::operator ~"},
    {"static void* ZOV::MemMap::operator new(size_t)", "ZOV::MemMap::operator new"},
    {"static void ZOV::MemMap::operator delete(void*)", "ZOV::MemMap::operator delete"},
    {"ZOV::MemMap::operator bool() const", "ZOV::MemMap::operator bool"},
    {"ZOV::MemMap::operator std::vector<int>() const", "ZOV::MemMap::operator std::vector<int>"},
    {"int operator\"\"_x(long long unsigned int)", "operator \"\"_x"},
    // lambdas and anonymous namespaces
    {"ZOV::MemMap::Lambda()::<lambda(int)>", "ZOV::MemMap::Lambda::<lambda>"},
    {"ZOV::MemMap::Lambda()::<lambda()>::<lambda()>", "ZOV::MemMap::Lambda::<lambda>::<lambda>"},
    {"main()::<lambda()>", "main::<lambda>"},
    {"void {anonymous}::Anon()", "{anonymous}::Anon"},
    {"void (anonymous namespace)::Anon()", "(anonymous namespace)::Anon"},
    {"auto ZOV::MemMap::Lambda()::(anonymous class)::operator()(int) const",
     "ZOV::MemMap::Lambda::(anonymous class)::operator ()"},
    // no parameter list: kept as it is
    {"top level", "top level"},
    {"<lambda()>", "<lambda()>"},
    {"", ""},
};
} // namespace

// Return type, parameters, qualifiers, ABI tags and the "[with ...]" list are dropped, while
// template arguments within the name stay. A symbol operator gains a space, so "operator<(" gives
// "operator <". The name is not simply the text before the first parenthesis: in "static void (*
// ZOV::MemMap::FnPtr(int))(int)" it sits inside one.
TEST(QualifiedFunctionName, ReadsTheNameWithoutParameters)
{
    // The signature is streamed into the failure text, since the loop alone would not tell which
    // row failed.
    for (const NameCase& c : kCases)
        EXPECT_EQ(LogDetail::QualifiedFunctionName(c.pretty), c.name) << c.pretty;
}

// The texts end in the middle of a construct or have unbalanced brackets, where a scan could run
// past either end or never finish.
TEST(QualifiedFunctionName, SurvivesMalformedText)
{
    const char* const texts[] = {nullptr,
                                 "(",
                                 ")",
                                 "((((",
                                 "))))",
                                 "<<<<",
                                 ">>>>",
                                 "operator",
                                 "operator(",
                                 "a::",
                                 "::",
                                 "f(",
                                 "f)(",
                                 "operator\"\"",
                                 "[with",
                                 "a [with T = ",
                                 "{{{{",
                                 "x operator std::vector<int",
                                 "(* (* (* f(int))))"};
    for (const char* text : texts)
        LogDetail::QualifiedFunctionName(text); // must return, whatever it returns
    // A null pointer gives an empty name instead of being read.
    EXPECT_EQ(LogDetail::QualifiedFunctionName(nullptr), "");
    // Nested declarators are peeled from the outside in: three "(*" levels are entered before "f"
    // and its parameter list are found.
    EXPECT_EQ(LogDetail::QualifiedFunctionName("(* (* (* f(int))))"), "f");
    // 200006 characters with 100000 nested levels. Parsing that recursed once per parenthesis
    // could exhaust the stack here.
    const std::string deep = std::string(100000, '(') + "f(int)" + std::string(100000, ')');
    LogDetail::QualifiedFunctionName(deep.c_str());
}

// The two signatures differ only in the trailing const, which is not part of the name, so both map
// to the same text.
TEST(QualifiedFunctionName, InterningKeepsOneTextPerName)
{
    const char* first = LogDetail::InternFunctionName("bool MemMap::SetPos(size_t)");
    const char* second = LogDetail::InternFunctionName("bool MemMap::SetPos(size_t) const");
    EXPECT_STREQ(first, "MemMap::SetPos");
    // Compares the pointers, not the characters: callers get the same stored text for both.
    EXPECT_EQ(first, second);
}

namespace ZOV
{
namespace
{
// Each member holds one check that fails with the arguments used below, so each call adds one log
// entry under that member's name.
template<class T> struct Holder
{
    // Check(0) compares 0 with int(), which is also 0, so the check fails and logs.
    bool Check(T value) { return ZOV_CHECK(value != T()); }
    bool operator<(const Holder&) const { return ZOV_CHECK(false); }
    explicit operator bool() const { return ZOV_CHECK(1 == 2); }
    // Called with 1 below, so atIndex == 0 is false.
    bool operator[](size_t atIndex) const { return ZOV_CHECK(atIndex == 0); }
    // Declaring the copy assignment suppresses the implicit move assignment, so assigning a
    // temporary also ends up here.
    Holder& operator=(const Holder&)
    {
        ZOV_CHECK(false);
        return *this;
    }
};
} // namespace
} // namespace ZOV

TEST(QualifiedFunctionName, CallSitesReportTheirFunction)
{
    // Has to exist before the first failing check, because the expected list starts with that
    // entry.
    ZovTest::ScopedLogCapture capture;
    ZOV::Holder<int> holder;
    holder.Check(0);
    (void)(holder < holder);
    (void)static_cast<bool>(holder);
    (void)holder[1];
    holder = ZOV::Holder<int>();
    // A lambda is reported under the function that encloses it, here the TestBody of the class
    // that the TEST macro generates.
    []
    {
        ZOV_CHECK(false);
    }();
    std::vector<std::string> functions;
    for (const ZovTest::LogEntry& entry : capture.Entries())
        functions.push_back(entry.function);
    // The order is the order of the calls above. The names show the template parameter T rather
    // than int, and "{anonymous}" is the GCC spelling of an unnamed namespace.
    EXPECT_EQ(functions, (std::vector<std::string>{"ZOV::{anonymous}::Holder<T>::Check",
                                                   "ZOV::{anonymous}::Holder<T>::operator <",
                                                   "ZOV::{anonymous}::Holder<T>::operator bool",
                                                   "ZOV::{anonymous}::Holder<T>::operator []",
                                                   "ZOV::{anonymous}::Holder<T>::operator =",
                                                   "QualifiedFunctionName_CallSitesReportTheirFunction_Test::"
                                                   "TestBody::<lambda>"}));
}
