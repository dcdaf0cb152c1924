// Number texts must not change when a host switches the process or the thread to a locale
// whose decimal separator is a comma. The tests compile the German locale from the installed
// locale sources into a temporary folder (localedef) and point LOCPATH at it, so they do not
// depend on which locales the machine has generated.

#include "core/YFormat.h"
#include "core/YString.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define Y_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Y_TEST_LSAN 1
#endif
#endif
#ifdef Y_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace number_locale_test
{
namespace
{
const char kCommaLocale[] = "de_DE.UTF-8";

struct Results
{
    std::vector<std::string> texts;
    std::vector<double> numbers;
    bool operator==(const Results&) const = default;
};

// Everything of the number conversions and the formatter that involves a decimal separator.
Results Compute()
{
    Results r;
    auto text = [&](const YString& s) { r.texts.push_back(Utf8(s)); };
    text(YString::FromDouble(1.5, 4));
    text(YString::FromDouble(-1234.5678, 2));
    text(YString::FromDouble(1e20, 12));
    text(YString::FromDouble(0.1, 12));
    text(YString::FromDouble(1.0 / 3.0, 17));
    text(YString::FromDouble(2.5, 0));
    text(YString::FromDouble(12345.678, 9));
    text(YString::FromInteger(-42, 10, 5, u'0'));
    text(YFormat(YString("{+0.2} dB")).AddDouble(1.5).GetText());
    text(YFormat(YString("{0.1}%")).AddDouble(12.34).GetText());
    text(YFormat(YString("{0}")).AddDouble(0.5).GetText());
    text(YFormat(YString("{0.12} Hz")).AddDouble(1234.5678).GetText());
    text(YFormat(YString("{0:04}:{1}")).AddInteger(5).AddDouble(-0.25).GetText());

    for (const char* s : {"1.5", "1,5", "-2.5e3", "1,234.5", " 0x1p-2", "3.25 Hz"})
        r.numbers.push_back(YString::FromCString(s).ToDouble());
    for (const char* s : {"440.5 Hz", "440,5 Hz"})
    {
        double d = 0;
        float f = 0;
        YFormatScanner(YString("{0} Hz"), YString::FromCString(s)).ReadDouble(d);
        YFormatScanner(YString("{0} Hz"), YString::FromCString(s)).ReadFloat(f);
        r.numbers.push_back(d);
        r.numbers.push_back(f);
    }
    return r;
}

const Results kExpected = {
    {"1.5000", "-1234.57", "1e+20", "0.1", "0.33333333333333331", "2", "12345.678000000", "-00042", "+1.50 dB",
     "12.3%", "0.5000", "1234.5678 Hz", "0005:-0.2500"},
    {1.5, 1.5, -2500.0, 1.234, 0.25, 3.25, 440.5, 440.5, 440.5, 440.5},
};

// Shows that the locale really is in force: the C library itself now writes and reads commas.
void ExpectCLibraryUsesComma()
{
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.1f", 1.5);
    EXPECT_STREQ(buf, "1,5");
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.0);
}

class CommaLocale : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (std::system("command -v localedef >/dev/null 2>&1") != 0)
        {
            s_Skip = "localedef is not installed: the comma-decimal locale cannot be built";
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "sirelo-locale-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        s_Folder = pattern;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + s_Folder + "/" + kCommaLocale + "' >/dev/null 2>&1";
        s_LocaledefResult = std::system(command.c_str());
        if (const char* old = std::getenv("LOCPATH")) s_OldLocPath = old, s_HadLocPath = true;
        setenv("LOCPATH", s_Folder.c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        if (s_HadLocPath)
            setenv("LOCPATH", s_OldLocPath.c_str(), 1);
        else
            unsetenv("LOCPATH");
        if (!s_Folder.empty()) std::filesystem::remove_all(s_Folder);
    }

    void SetUp() override
    {
        if (!s_Skip.empty()) GTEST_SKIP() << s_Skip;
        ASSERT_FALSE(s_Folder.empty()) << "could not make a temporary folder";
        ASSERT_EQ(s_LocaledefResult, 0) << "localedef could not build " << kCommaLocale << " into " << s_Folder;
    }

    static inline std::string s_Skip;
    static inline std::string s_Folder;
    static inline int s_LocaledefResult = -1;
    static inline std::string s_OldLocPath;
    static inline bool s_HadLocPath = false;
};
}  // namespace

TEST_F(CommaLocale, ProcessLocaleChangesNothing)
{
    const Results inC = Compute();
    EXPECT_EQ(inC, kExpected);

    struct Restore
    {
        ~Restore() { std::setlocale(LC_ALL, "C"); }
    } restore;
    ASSERT_NE(std::setlocale(LC_ALL, kCommaLocale), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ExpectCLibraryUsesComma();

    const Results inComma = Compute();
    EXPECT_EQ(inComma.texts, inC.texts);
    EXPECT_EQ(inComma.numbers, inC.numbers);
}

TEST_F(CommaLocale, ThreadLocaleChangesNothing)
{
    const Results inC = Compute();

#ifdef Y_TEST_LSAN
    // glibc's newlocale keeps the list it makes of LOCPATH and never frees it.
    __lsan_disable();
#endif
    locale_t comma = newlocale(LC_ALL_MASK, kCommaLocale, locale_t(0));
#ifdef Y_TEST_LSAN
    __lsan_enable();
#endif
    ASSERT_NE(comma, locale_t(0));
    struct Restore
    {
        locale_t l;
        ~Restore()
        {
            uselocale(LC_GLOBAL_LOCALE);
            freelocale(l);
        }
    } restore{comma};
    uselocale(comma);
    ExpectCLibraryUsesComma();

    const Results inComma = Compute();
    EXPECT_EQ(inComma.texts, inC.texts);
    EXPECT_EQ(inComma.numbers, inC.numbers);
}
}  // namespace number_locale_test
