/*
 * Turns marked-up text into a flat list of characters, each carrying its size, color, style flags
 * and source position. Run walks the decoded text, hands what stands between angle brackets to
 * ApplyTag and emits the rest in the current style. Size and color are stacks, the on/off styles
 * are counters, and all of it is shared with the nested runs that a style's definitions start. A
 * tag that is not understood stays in the output as plain text.
 */
#include "platform/ui/RichText.h"

#include "platform/core/Parse.h"
#include "platform/core/Strings.h"
#include "platform/ui/TextStyleSheet.h"
#include "platform/ui/detail/Utf8.h"

#include <algorithm>
#include <optional>
#include <string>

namespace Engine::UI
{

namespace
{
using Core::StringComparison;

struct NamedColor
{
    const char* name;
    Math::Color color;
};

constexpr NamedColor kNamedColors[] = {
    {"aqua", {0.0f, 1.0f, 1.0f, 1.0f}},
    {"black", {0.0f, 0.0f, 0.0f, 1.0f}},
    {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
    {"brown", {0.647f, 0.165f, 0.165f, 1.0f}},
    {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
    {"darkblue", {0.0f, 0.0f, 0.627f, 1.0f}},
    {"fuchsia", {1.0f, 0.0f, 1.0f, 1.0f}},
    {"green", {0.0f, 0.502f, 0.0f, 1.0f}},
    {"grey", {0.502f, 0.502f, 0.502f, 1.0f}},
    {"gray", {0.502f, 0.502f, 0.502f, 1.0f}},
    {"lightblue", {0.678f, 0.847f, 0.902f, 1.0f}},
    {"lime", {0.0f, 1.0f, 0.0f, 1.0f}},
    {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
    {"maroon", {0.502f, 0.0f, 0.0f, 1.0f}},
    {"navy", {0.0f, 0.0f, 0.502f, 1.0f}},
    {"olive", {0.502f, 0.502f, 0.0f, 1.0f}},
    {"orange", {1.0f, 0.647f, 0.0f, 1.0f}},
    {"purple", {0.502f, 0.0f, 0.502f, 1.0f}},
    {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
    {"silver", {0.753f, 0.753f, 0.753f, 1.0f}},
    {"teal", {0.0f, 0.502f, 0.502f, 1.0f}},
    {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
    {"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
};

std::string_view TrimView(std::string_view value)
{
    return Core::Strings::TrimView(value, " \t");
}

// Trims first, then drops one pair of equal quotes. The length check keeps a lone quote mark from
// matching itself as both ends.
std::string_view Unquote(std::string_view value)
{
    value = TrimView(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

std::optional<Math::Color> ParseColor(std::string_view value)
{
    value = Unquote(value);
    Math::Color color;
    // A leading # decides the path: a bad hex value fails and is not tried as a name.
    if (!value.empty() && value.front() == '#')
    {
        if (Math::Color::TryParseHex(value, color))
            return color;
        return std::nullopt;
    }
    for (const NamedColor& named : kNamedColors)
        if (Core::Strings::Equals(value, named.name, StringComparison::OrdinalIgnoreCase))
            return named.color;
    return std::nullopt;
}

// Takes exactly # and two hex digits: #80 gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.5.
std::optional<float> ParseAlpha(std::string_view value)
{
    value = Unquote(value);
    if (value.size() != 3 || value.front() != '#')
        return std::nullopt;
    int result = 0;
    for (char c : value.substr(1))
    {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        result = result * 16 + digit;
    }
    return static_cast<float>(result) / 255.0f;
}

class Parser
{
  public:
    Parser(const RichTextContext& context, std::vector<TextCharacter>& out) : _context(context), _out(out)
    {
        // The context's size and color are the bottom entries and are never popped, so back() is
        // valid at any time.
        _sizes.push_back(context.size);
        _colors.push_back(context.color);
        _bold = context.bold ? 1 : 0;
        _italic = context.italic ? 1 : 0;
    }

    void Run(std::string_view text, int depth, int sourceOverride)
    {
        const std::vector<detail::DecodedChar> chars = detail::DecodeUtf8(text);
        for (std::size_t i = 0; i < chars.size(); ++i)
        {
            // Inside a style definition, byte offsets would refer to the definition, so its
            // characters all take the offset of the tag in the caller's text.
            const int source = sourceOverride >= 0 ? sourceOverride : chars[i].byteOffset;
            if (chars[i].code == U'<' && _context.tags != RichTextTags::None)
            {
                const std::size_t close = FindClose(chars, i);
                if (close != std::string_view::npos)
                {
                    // Indexes count characters but the view is cut in bytes. In "é<b>" the opening
                    // bracket is character 1 at byte 2, so begin is 3 and end is 4, which yields
                    // b.
                    const std::size_t begin = static_cast<std::size_t>(chars[i].byteOffset) + 1;
                    const std::size_t end = static_cast<std::size_t>(chars[close].byteOffset);
                    if (ApplyTag(text.substr(begin, end - begin), depth, source))
                    {
                        i = close;
                        continue;
                    }
                }
            }
            if (chars[i].code == U'\r')
                continue;
            Emit(chars[i].code, source);
        }
    }

  private:
    // Gives up at another opening bracket or a line end, so in "a < b <i>" the first bracket is
    // text and the second still opens a tag.
    static std::size_t FindClose(const std::vector<detail::DecodedChar>& chars, std::size_t open)
    {
        for (std::size_t k = open + 1; k < chars.size(); ++k)
        {
            if (chars[k].code == U'>')
                return k;
            if (chars[k].code == U'<' || chars[k].code == U'\n')
                return std::string_view::npos;
        }
        return std::string_view::npos;
    }

    void Emit(char32_t code, int source)
    {
        TextCharacter c;
        c.code = code;
        c.size = _sizes.back();
        c.color = _colors.back();
        // Replaces the alpha of the color for as long as an alpha tag is in force, whatever color
        // is current.
        if (_alpha)
            c.color.a = *_alpha;
        c.bold = _bold > 0;
        c.italic = _italic > 0;
        c.underline = _underline > 0;
        c.strikethrough = _strike > 0;
        c.noBreak = _noBreak > 0;
        c.sourceIndex = source;
        _out.push_back(c);
    }

    static bool Is(std::string_view name, const char* expected)
    {
        return Core::Strings::Equals(name, expected, StringComparison::OrdinalIgnoreCase);
    }

    // A closing tag without an opening one leaves the counter at zero; a negative count would
    // swallow the next opening tag.
    static void Pop(int& counter)
    {
        if (counter > 0)
            --counter;
    }

    // True when the tag was understood (and so is not shown).
    bool ApplyTag(std::string_view tag, int depth, int source)
    {
        const bool full = _context.tags == RichTextTags::Full;
        const bool closing = !tag.empty() && tag.front() == '/';
        if (closing)
            tag.remove_prefix(1);
        std::string_view name = tag;
        std::string_view value;
        bool hasValue = false;
        if (auto eq = tag.find('='); eq != std::string_view::npos)
        {
            name = tag.substr(0, eq);
            value = tag.substr(eq + 1);
            hasValue = true;
        }
        // Blanks in the name mean ordinary text, as in "< b>"; blanks after the equals sign are
        // left to the value parsers.
        if (name.empty() || name.find_first_of(" \t") != std::string_view::npos)
            return false;

        if (!closing && !hasValue)
        {
            // Counters let tags nest: after two openings, one closing leaves the text bold.
            if (Is(name, "b"))
                return ++_bold, true;
            if (Is(name, "i"))
                return ++_italic, true;
            if (full && Is(name, "u"))
                return ++_underline, true;
            if (full && Is(name, "s"))
                return ++_strike, true;
            if (full && (Is(name, "br") || Is(name, "br/")))
                return Emit(U'\n', source), true;
            if (full && Is(name, "nobr"))
                return ++_noBreak, true;
            return false;
        }
        if (closing)
        {
            if (hasValue)
                return false;
            if (Is(name, "b"))
                return Pop(_bold), true;
            if (Is(name, "i"))
                return Pop(_italic), true;
            if (Is(name, "color"))
            {
                if (_colors.size() > 1)
                    _colors.pop_back();
                return true;
            }
            if (Is(name, "size"))
            {
                if (_sizes.size() > 1)
                    _sizes.pop_back();
                return true;
            }
            if (!full)
                return false;
            if (Is(name, "u"))
                return Pop(_underline), true;
            if (Is(name, "s"))
                return Pop(_strike), true;
            if (Is(name, "nobr"))
                return Pop(_noBreak), true;
            // There is no stack of alphas: closing returns straight to the color's own alpha, even
            // after two openings.
            if (Is(name, "alpha"))
                return _alpha.reset(), true;
            if (Is(name, "style"))
                return CloseStyle(depth, source), true;
            return false;
        }
        if (Is(name, "color"))
        {
            auto color = ParseColor(value);
            if (!color)
                return false;
            _colors.push_back(*color);
            return true;
        }
        if (Is(name, "size"))
        {
            auto size = ParseSize(value, full);
            if (!size)
                return false;
            _sizes.push_back(*size);
            return true;
        }
        if (!full)
            return false;
        if (Is(name, "alpha"))
        {
            auto alpha = ParseAlpha(value);
            if (!alpha)
                return false;
            _alpha = *alpha;
            return true;
        }
        if (Is(name, "style"))
            return OpenStyle(Unquote(value), depth, source);
        return false;
    }

    // With a current size of 20, 150% gives 30, +4 gives 24, -25 stops at 0 and 12px gives 12.
    // Signs and percentages get this treatment only with full tags; relative values refer to the
    // top of the stack.
    std::optional<float> ParseSize(std::string_view value, bool full) const
    {
        value = Unquote(value);
        if (value.empty())
            return std::nullopt;
        const float current = _sizes.back();
        char sign = 0;
        bool percent = false;
        if (full && (value.front() == '+' || value.front() == '-'))
        {
            sign = value.front();
            value.remove_prefix(1);
        }
        if (full && !value.empty() && value.back() == '%')
        {
            percent = true;
            value.remove_suffix(1);
        }
        if (value.size() > 2 &&
            Core::Strings::Equals(value.substr(value.size() - 2), "px", StringComparison::OrdinalIgnoreCase))
            value.remove_suffix(2);
        float number = 0.0f;
        // Written as a negated comparison so that NaN is refused along with negative numbers.
        if (!Core::TryParseFloat(value, number) || !(number >= 0.0f))
            return std::nullopt;
        if (percent)
            return std::max(0.0f, current * number / 100.0f);
        if (sign == '+')
            return current + number;
        if (sign == '-')
            return std::max(0.0f, current - number);
        return number;
    }

    // Runs the opening definition through this same parser, so the tags in it stay in force for
    // the text that follows, until something closes them.
    bool OpenStyle(std::string_view name, int depth, int source)
    {
        const TextStyle* style = _context.styleSheet != nullptr ? _context.styleSheet->Find(name) : nullptr;
        // The depth limit ends the recursion of a style whose definition opens itself; at the
        // limit the tag is shown as text.
        if (style == nullptr || depth >= kMaxStyleDepth)
            return false;
        _styles.push_back(style);
        Run(style->openingDefinition, depth + 1, source);
        return true;
    }

    // Closes the style opened last. It is popped before its closing definition runs, so a style
    // close inside that definition acts on the one outside it.
    void CloseStyle(int depth, int source)
    {
        if (_styles.empty() || depth >= kMaxStyleDepth)
            return;
        const TextStyle* style = _styles.back();
        _styles.pop_back();
        Run(style->closingDefinition, depth + 1, source);
    }

    static constexpr int kMaxStyleDepth = 8;

    // Both references must outlive the parser, which keeps no copy.
    const RichTextContext& _context;
    std::vector<TextCharacter>& _out;
    std::vector<float> _sizes;
    std::vector<Math::Color> _colors;
    std::vector<const TextStyle*> _styles;
    std::optional<float> _alpha;
    int _bold = 0;
    int _italic = 0;
    int _underline = 0;
    int _strike = 0;
    int _noBreak = 0;
};
} // namespace

std::vector<TextCharacter> ParseRichText(std::string_view text, const RichTextContext& context)
{
    std::vector<TextCharacter> out;
    // The byte count is enough for text without style definitions, as a character takes at least
    // one byte; definitions may make the list grow further.
    out.reserve(text.size());
    Parser parser(context, out);
    // A source of -1 means no override, so characters get their own byte offsets.
    parser.Run(text, 0, -1);
    return out;
}

} // namespace Engine::UI
