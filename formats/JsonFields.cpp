#include "formats/JsonFields.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <limits>

namespace formats
{

namespace
{
    // The framework's parser recurses once per nesting level; real documents nest four deep.
    constexpr int maxJsonNesting = 200;

    // It also gathers integer digits in 64 bits without an overflow check; no number written
    // by this program has more than 17 digits in a row.
    constexpr int maxDigitRun = 18;

    /** What a pass over the text finds before the framework's parser sees it. */
    struct JsonScan
    {
        bool hostile = false;           // nesting or a digit run the parser cannot take safely
        std::uint64_t objects = 0;
        std::uint64_t arrays = 0;
        std::uint64_t separators = 0;   // commas and colons outside strings: one per further value
        std::uint64_t strings = 0;
    };

    JsonScan scanJson (const juce::String& text)
    {
        JsonScan scan;
        int depth = 0;
        int digits = 0;
        bool inString = false;
        juce::juce_wchar quote = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (! inString && c >= '0' && c <= '9')
            {
                if (++digits > maxDigitRun)
                {
                    scan.hostile = true;
                    return scan;
                }
                continue;
            }
            digits = 0;

            if (inString)
            {
                if (c == '\\')
                {
                    if (p.isEmpty())
                        break;
                    p.getAndAdvance();
                }
                else if (c == quote)
                {
                    inString = false;
                }
            }
            else if (c == '"' || c == '\'')
            {
                inString = true;
                quote = c;
                ++scan.strings;
            }
            else if (c == '[' || c == '{')
            {
                if (++depth > maxJsonNesting)
                {
                    scan.hostile = true;
                    return scan;
                }
                ++(c == '[' ? scan.arrays : scan.objects);
            }
            else if (c == ']' || c == '}')
            {
                --depth;
            }
            else if (c == ',' || c == ':')
            {
                ++scan.separators;
            }
        }

        return scan;
    }

    std::int64_t saturate (double d, std::int64_t fallback)
    {
        if (! std::isfinite (d))
            return fallback;
        if (d >= 9.2e18)
            return std::numeric_limits<std::int64_t>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<std::int64_t>::min();
        return (std::int64_t) d;
    }

    std::int64_t toInt64 (const juce::var& v, std::int64_t fallback)
    {
        if (v.isDouble())
            return saturate ((double) v, fallback);
        if (v.isString())
            return v.toString().getLargeIntValue();
        return (juce::int64) v;
    }

    const juce::var* findKey (const juce::var& value, const juce::Identifier& key)
    {
        if (auto* object = value.getDynamicObject())
            if (auto* found = object->getProperties().getVarPointer (key))
                if (! found->isMethod())
                    return found;

        return nullptr;
    }
}

std::int64_t varToInt64 (const juce::var& value)
{
    return toInt64 (value, 0);
}

int varToInt (const juce::var& value)
{
    return clampTo<int> (toInt64 (value, 0), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

juce::var makeJsonObject()
{
    return juce::var (new juce::DynamicObject());
}

void setKey (juce::var& object, const juce::Identifier& key, const juce::var& value)
{
    if (auto* o = object.getDynamicObject())
        o->setProperty (key, value);
}

namespace
{
    constexpr int maxDecimalPlaces = 15;

    /** The shortest text that reads back as exactly this value, unless that needs more than
        15 decimal places; then the value rounded to 15. Plain notation from 1e-5 to 1e15, the
        exponent form beyond, so that no run of digits grows past what the reader accepts. */
    juce::String formatDouble (double d)
    {
        if (! std::isfinite (d))
            return "null";

        const double magnitude = std::abs (d);
        const bool plain = magnitude == 0.0 || (magnitude >= 1.0e-5 && magnitude < 1.0e15);
        const auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;

        char text[64];
        auto result = std::to_chars (text, text + sizeof (text), d, format);
        std::string_view written (text, (size_t) (result.ptr - text));

        const auto point = written.find ('.');
        const auto exponent = written.find ('e');
        const auto decimalsEnd = exponent == std::string_view::npos ? written.size() : exponent;
        if (point != std::string_view::npos && decimalsEnd - point - 1 > (size_t) maxDecimalPlaces)
        {
            result = std::to_chars (text, text + sizeof (text), d, format, maxDecimalPlaces);
            std::string rounded (text, (size_t) (result.ptr - text));
            // Rounding leaves trailing zeros in the decimals; they carry nothing.
            const auto e = rounded.find ('e');
            auto digits = rounded.substr (0, e);
            const auto tail = e == std::string::npos ? std::string() : rounded.substr (e);
            while (digits.size() > 2 && digits.back() == '0' && digits[digits.size() - 2] != '.')
                digits.pop_back();
            return juce::String (digits + tail);
        }

        std::string out (written);
        // Keeps the value a floating one for readers that look at the number's form.
        if (point == std::string_view::npos && exponent == std::string_view::npos)
            out += ".0";
        return juce::String (out);
    }

    void writeJson (juce::OutputStream& out, const juce::var& v, int indent);

    void writeIndent (juce::OutputStream& out, int indent) { out.writeRepeatedByte (' ', (size_t) indent); }

    void writeJsonString (juce::OutputStream& out, const juce::String& text)
    {
        // The framework's escaping, so that text reads back exactly as it does from its writer.
        out << juce::JSON::toString (juce::var (text), true);
    }

    /** Elements or members one to a line, as the framework's multi-line form lays them out
        (it breaks the line of an empty object but not of an empty array). */
    template <typename WriteItem>
    void writeItems (juce::OutputStream& out, char open, char close, int count, int indent, WriteItem&& writeItem)
    {
        constexpr int indentSize = 2;
        out << open;
        if (count == 0 && open == '{')
        {
            out << juce::newLine;
            writeIndent (out, indent);
        }
        else if (count > 0)
        {
            out << juce::newLine;
            for (int i = 0; i < count; ++i)
            {
                writeIndent (out, indent + indentSize);
                writeItem (i, indent + indentSize);
                if (i < count - 1)
                    out << ',';
                out << juce::newLine;
            }
            writeIndent (out, indent);
        }
        out << close;
    }

    void writeJson (juce::OutputStream& out, const juce::var& v, int indent)
    {
        if (v.isDouble())
        {
            out << formatDouble ((double) v);
        }
        else if (auto* array = v.getArray())
        {
            writeItems (out, '[', ']', array->size(), indent,
                        [&] (int i, int inner) { writeJson (out, array->getReference (i), inner); });
        }
        else if (auto* object = v.getDynamicObject())
        {
            const auto& properties = object->getProperties();
            writeItems (out, '{', '}', properties.size(), indent, [&] (int i, int inner)
            {
                writeJsonString (out, properties.getName (i).toString());
                out << ": ";
                writeJson (out, properties.getValueAt (i), inner);
            });
        }
        else if (v.isString())
        {
            writeJsonString (out, v.toString());
        }
        else
        {
            // Integers, booleans and null: the framework writes them the same on one line.
            out << juce::JSON::toString (v, true);
        }
    }
} // namespace

juce::String toJsonText (const juce::var& value)
{
    // The framework's writer ignores its limit on decimal places and writes up to twenty,
    // which no reader of ours accepts back (see maxDigitRun); this writer keeps the limit.
    juce::MemoryOutputStream out;
    writeJson (out, value, 0);
    return out.toString();
}

std::uint64_t jsonParseCost (const juce::String& text)
{
    // The parser's own records: a reference-counted object with its property list, an array's
    // storage, one value (with room to grow) per element or member, and a copy of every string.
    const auto scan = scanJson (text);
    return (std::uint64_t) text.getNumBytesAsUTF8() + 96 * scan.objects + 48 * (scan.arrays + scan.strings)
         + 48 * (scan.separators + 1);
}

juce::var parseJsonText (const juce::String& text)
{
    if (scanJson (text).hostile)
        return {};

    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}

bool hasKey (const juce::var& value, const juce::Identifier& key)
{
    return findKey (value, key) != nullptr;
}

std::int64_t getInt64Property (const juce::var& value, const juce::Identifier& key, std::int64_t defaultValue)
{
    if (auto* v = findKey (value, key))
        return toInt64 (*v, defaultValue);
    return defaultValue;
}

int getIntProperty (const juce::var& value, const juce::Identifier& key, int defaultValue)
{
    return clampTo<int> (getInt64Property (value, key, defaultValue),
                         std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool getBoolProperty (const juce::var& value, const juce::Identifier& key, bool defaultValue)
{
    if (auto* v = findKey (value, key))
        return (bool) *v;
    return defaultValue;
}

double getDoubleProperty (const juce::var& value, const juce::Identifier& key, double defaultValue)
{
    if (auto* v = findKey (value, key))
    {
        const auto d = (double) *v;
        return std::isfinite (d) ? d : defaultValue;
    }
    return defaultValue;
}

float getFloatProperty (const juce::var& value, const juce::Identifier& key, double defaultValue)
{
    constexpr double limit = std::numeric_limits<float>::max();
    return (float) juce::jlimit (-limit, limit, getDoubleProperty (value, key, defaultValue));
}

juce::String getStringProperty (const juce::var& value, const juce::Identifier& key, const juce::String& defaultValue)
{
    if (auto* v = findKey (value, key))
        return v->toString();
    return defaultValue;
}

const juce::Array<juce::var>* getArrayProperty (const juce::var& value, const juce::Identifier& key)
{
    if (auto* v = findKey (value, key))
        return v->getArray();
    return nullptr;
}

} // namespace formats
