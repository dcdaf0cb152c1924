// What is made of the host parameter table's paths: the names hosts show, the signature that
// tells when they changed, and the resolution of stored parameter references (texts saved by
// older versions of the product) to today's rows, with the log of every rewrite.
#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "io/YMD5Stream.h"
#include "parameters/YParameter.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YHostParameterTable.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const std::string kSeparator = " - ";
// A reference whose parentheses keep coming back (nested or leading ones) is left as it is
// after this many passes.
constexpr int32_t kMaxParenthesisPasses = 32;

std::string ToBytes(const YString& text)
{
    const YBuffer bytes = text.ToNarrowBytes(false);
    return std::string(reinterpret_cast<const char*>(bytes.m_Data), size_t(bytes.m_Size));
}

YString FromBytes(const std::string& text)
{
    YString s;
    s.AppendBytes(text.data(), int32_t(text.size()));
    return s;
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Accented 8-bit letters as their base letters.
std::string FoldAccents(const std::string& text)
{
    YString s = FromBytes(text);
    s.FoldDiacritics();
    return ToBytes(s);
}

size_t FindNoCase(const std::string& text, const std::string& needle, size_t start = 0)
{
    if (needle.empty()) return start <= text.size() ? start : std::string::npos;
    for (size_t i = start; i + needle.size() <= text.size(); ++i)
    {
        size_t k = 0;
        while (k < needle.size() && FoldCase(text[i + k]) == FoldCase(needle[k])) ++k;
        if (k == needle.size()) return i;
    }
    return std::string::npos;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && FindNoCase(text, tail, text.size() - tail.size()) == text.size() - tail.size();
}

// Whether the texts agree in their first min(length of text, length of prefix) characters.
bool AgreesWith(const std::string& text, const std::string& prefix, bool ignoreAccents)
{
    const size_t n = std::min(text.size(), prefix.size());
    const std::string a = ignoreAccents ? FoldAccents(text.substr(0, n)) : text.substr(0, n);
    return a == prefix.substr(0, n);
}

std::string Tail(const std::string& text, size_t from) { return from < text.size() ? text.substr(from) : std::string(); }

bool IsAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// The parenthesis rule: "Band 1 Gain (Low)" becomes "Band 1 Low Gain".
void MoveParenthesesInFront(std::string& work)
{
    for (int32_t pass = 0; pass < kMaxParenthesisPasses; ++pass)
    {
        const size_t w = work.find('(');
        if (w == std::string::npos) return;
        const size_t y = work.find(')', w + 1);
        if (y == std::string::npos) return;
        const std::string inner = work.substr(w + 1, y - w - 1);
        size_t z = 0;
        for (size_t q = w; q-- > 1;)
            if (IsCapital(work[q]) && IsBlankOrControl(work[q - 1]))
            {
                z = q;
                break;
            }
        const size_t from = w > 0 ? w - 1 : 0;
        work.erase(from, y - from + 1);
        work.insert(std::min(z, work.size()), inner + " ");
    }
}

bool IsDigits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Words of a text: maximal runs of 0-9, A-Z, a-z; a following run of digits only joins the word
// before it after one blank ("Band 1 - Gain" gives "Band 1" and "Gain").
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> runs;
    for (size_t i = 0; i < text.size();)
    {
        if (!IsAlphanumeric(text[i]))
        {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && IsAlphanumeric(text[j])) ++j;
        runs.push_back(text.substr(i, j - i));
        i = j;
    }
    std::vector<std::string> words;
    for (const std::string& run : runs)
        if (!words.empty() && IsDigits(run))
            words.back() += " " + run;
        else
            words.push_back(run);
    return words;
}

std::string WithoutParentheses(std::string text)
{
    std::replace(text.begin(), text.end(), '(', ' ');
    std::replace(text.begin(), text.end(), ')', ' ');
    return text;
}
}  // namespace

YString YAudioPluginBase::GetHostParameterName(int32_t row, bool full)
{
    YHostParameterTable* table = m_HostParameterTable;
    if (!table || row < 0 || row >= table->GetRowCount()) return YString();
    const YHostParameterTable::Row& entry = table->GetRow(row);
    const std::string& path = entry.m_Path;
    const size_t d = path.rfind(kSeparator);
    YParameterBase* parameter = entry.m_Parameter;
    if (parameter && parameter->HasName())
    {
        // Multiparameters name themselves; a forwarded one keeps its groups, without dashes.
        const YString own = parameter->GetDisplayName(full);
        if (!entry.m_Forwarded || full || d == std::string::npos) return own;
        std::string text = path.substr(0, d + kSeparator.size()) + ToBytes(own);
        for (size_t at = text.find(kSeparator); at != std::string::npos; at = text.find(kSeparator, at + 1))
            text.replace(at, kSeparator.size(), " ");
        return FromBytes(text);
    }
    if (full || d == std::string::npos) return FromBytes(path);
    return FromBytes(path.substr(d + kSeparator.size()) + " (" + path.substr(0, d) + ")");
}

YString YAudioPluginBase::GetParameterNamesSignature()
{
    if ((m_ObjectFlagsA & 0x80) || !m_HostInterface || !m_HostParameterTable) return YString();
    YMD5Stream md5;
    const int32_t n = std::min(GetHostParameterCount(), m_HostParameterTable->GetRowCount());
    for (int32_t row = 0; row < n; ++row)
    {
        // Paths are 8-bit already: characters from 256 up are their base letters.
        const std::string& path = m_HostParameterTable->GetRow(row).m_Path;
        md5.Write(path.data(), int64_t(path.size()));
    }
    md5.Finish();
    YMemoryStream digest;
    md5.WriteDigest(digest);
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (int64_t i = 0; i < digest.GetSize(); ++i)
    {
        const uint8_t b = digest.GetData()[i];
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return FromBytes(hex);
}

void YAudioPluginBase::CheckParameterNames(bool force)
{
    if (!m_HostInterface) return;
    const YString signature = GetParameterNamesSignature();
    if (!force && signature.CompareNoCase(m_NamesSignature) == 0) return;
    m_NamesSignature = signature;
    m_HostInterface->UpdateParameterNames();
}

int32_t YAudioPluginBase::ResolveParameterReference(const YString& reference, YString* result)
{
    YHostParameterTable* table = m_HostParameterTable;
    if (!table) return -1;
    const auto quiet = [&](const std::string& text) { return table->LookupAutomationParameter(FromBytes(text)); };
    // A missing text is reported, then tried as a band's parameter.
    const auto warn = [&](const std::string& text) {
        int32_t row = quiet(text);
        if (row >= 0) return row;
        OnMissingParameterReference(FromBytes(text));
        return quiet("Band 1 " + text);
    };

    std::string work = ToBytes(reference);
    // 1. Current references.
    if (const int32_t row = warn(work); row >= 0) return row;
    // 3. The old name of the legato group.
    static const std::string kRegion = "Region selection - ";
    if (const size_t at = work.find(kRegion); at != std::string::npos)
    {
        std::string copy = work;
        copy.replace(at, kRegion.size(), "Legato" + kSeparator);
        if (const int32_t row = warn(copy); row >= 0) return row;
    }
    // 4. From here on every find is logged.
    const std::string original = work;
    bool bySimilarity = false;
    int32_t row = -1;
    do
    {
        // 5, 6. Renamed equaliser parameters.
        for (size_t at = FindNoCase(work, "Equalizer band"); at != std::string::npos; at = FindNoCase(work, "Equalizer band", at + 2))
            work.replace(at, 14, "EQ");
        if (EndsWithNoCase(work, " - Velocity max"))
        {
            work.erase(work.size() - 12);
            work += "Enable";
        }
        // 7, 8. Parenthesised qualifiers and the old controller groups.
        MoveParenthesesInFront(work);
        static const std::string kController = "MIDI controllers - Controller ";
        static const std::string kNoteController = "MIDI note controllers - Note controller ";
        if (!work.empty() && AgreesWith(work, kController, true))
            work = "MIDI controllers - " + Tail(work, kController.size());
        if (!work.empty() && AgreesWith(work, kNoteController, true))
            work = "MIDI note controllers - " + Tail(work, kNoteController.size());
        // 9.
        if ((row = warn(work)) >= 0) break;
        // 10. Multiparameters.
        if (const size_t m = FindNoCase(work, "MultiParameter "); m != std::string::npos)
        {
            work.replace(m, 15, "Param ");
            if (m == 0 && work.size() >= 10) work = "MultiParameters" + kSeparator + work;
        }
        // 11. LFOs became modulators.
        if (!work.empty() && (AgreesWith(work, "LFO ", false) || AgreesWith(work, "Modulators - LFO ", false)))
        {
            work = Tail(work, work[0] == 'L' ? 4 : 17);
            size_t k = 0;
            if (k < work.size() && work[k] == '-') ++k;
            while (k < work.size() && work[k] >= '0' && work[k] <= '9') ++k;
            const int64_t number = k > 0 ? int64_t(FromBytes(work.substr(0, k)).ToDouble()) : 0;
            std::string rest = Tail(work, number < 10 ? 4 : 5);
            if (rest == "Value" || rest == "MaxValue" || rest == "Range") rest = "Parameter 1 " + rest;
            work = "Modulators - Mod " + std::to_string(number) + kSeparator + rest;
        }
        // 12.
        if ((row = quiet(work)) >= 0) break;
        // 13. A multiparameter's own values.
        static const std::string kParam = "MultiParameters - Param ";
        if (const size_t p = work.find(kParam); p != std::string::npos)
        {
            size_t k = p + kParam.size();
            while (k < work.size() && work[k] >= '0' && work[k] <= '9') ++k;
            k += 3;
            const std::string rest = Tail(work, k);
            if (rest == "Value" || rest == "MaxValue" || rest == "Range") work = work.substr(0, k) + "Parameter 1 " + rest;
        }
        // 14. With and without the first band.
        if ((row = quiet(work)) >= 0) break;
        if ((row = quiet("Band 1" + kSeparator + work)) >= 0) break;
        if (AgreesWith(work, "Band 1" + kSeparator, false) && (row = quiet(Tail(work, 9))) >= 0) break;
        // 15. The first row that contains it.
        for (int32_t r = 0; r < table->GetRowCount() && row < 0; ++r)
            if (FindNoCase(table->GetRow(r).m_Path, work) != std::string::npos) row = r;
        if (row >= 0) break;
        // 16. The row that shares the most words.
        if (table->GetRowCount() == 0) return -1;
        if (m_ReferenceWords.empty())
            for (int32_t r = 0; r < table->GetRowCount(); ++r)
            {
                std::vector<YString> words;
                for (const std::string& w : SplitWords(WithoutParentheses(table->GetRow(r).m_Path))) words.push_back(FromBytes(w));
                m_ReferenceWords.push_back(std::move(words));
            }
        const std::vector<std::string> wanted = SplitWords(WithoutParentheses(work));
        int32_t best = 0, bestScore = 0;
        for (int32_t r = 0; r < int32_t(m_ReferenceWords.size()); ++r)
        {
            int32_t score = 0;
            for (const std::string& w : wanted)
            {
                const YString word = FromBytes(w);
                for (const YString& candidate : m_ReferenceWords[size_t(r)])
                    if (candidate.GetLength() == word.GetLength() &&
                        candidate.CompareNoAccent(0, word, 0, word.GetLength()) == 0)
                    {
                        ++score;
                        break;
                    }
            }
            if (score > bestScore)
            {
                bestScore = score;
                best = r;
            }
        }
        row = best;
        bySimilarity = true;
    } while (false);

    // 17. The stored reference becomes current; the rewrite is logged.
    const YString path = table->GetAutomationParameterId(row);
    if (result && row >= 0 && row < table->GetRowCount()) *result = path;
    std::string line = original + "   >>>>   " + ToBytes(path);
    if (bySimilarity) line += "   (similarity!)";
    line += "\n";
    m_ReplacementLog.Append(FromBytes(line));
    return row;
}
