#include "formats/JsonFields.h"

#include <cmath>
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

    /** True for text the framework's parser cannot take safely; such text reads as no document. */
    bool isHostileJson (const juce::String& text)
    {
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
                    return true;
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
            }
            else if (c == '[' || c == '{')
            {
                if (++depth > maxJsonNesting)
                    return true;
            }
            else if (c == ']' || c == '}')
            {
                --depth;
            }
        }

        return false;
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

juce::String toJsonText (const juce::var& value)
{
    return juce::JSON::toString (value, false, 15);
}

juce::var parseJsonText (const juce::String& text)
{
    if (isHostileJson (text))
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
