/*
 * Converts text between UTF-8 and the two code pages through iconv, and walks Shift-JIS bytes
 * without splitting characters. Converter owns one iconv descriptor and runs the conversion loop;
 * the callback passed to convert() decides what happens at a bad sequence. toUtf8() substitutes
 * and carries on, while fromUtf8() and firstUnconvertible() stop at the first one.
 */
#include "platform/text_encoding.h"

#include <cerrno>
#include <iconv.h>

namespace qarn {
namespace {

const char* iconvName(Codepage cp) { return cp == Codepage::Gbk ? "GBK" : "CP932"; }

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        // iconv_open() reports failure as -1, which must not be passed to iconv_close().
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible. On an invalid or unconvertible sequence
    // `onBad` is asked how many input bytes to skip and what to emit; when it
    // returns false the conversion stops and convert() returns false.
    template <typename OnBad>
    bool convert(std::string_view in, std::string& out, OnBad onBad) {
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // Appended before the error check, so text converted ahead of a bad sequence or a full
            // buffer is kept.
            out.append(buffer, dst - buffer);
            if (r == static_cast<size_t>(-1)) {
                // The buffer was full; iconv has already advanced src, so the next round goes on
                // from there.
                if (errno == E2BIG) continue;
                size_t offset = in.size() - srcLeft;
                size_t skip = 0;
                if (!onBad(offset, skip, out)) return false;
                // A callback that sets no usable skip drops the rest of the input, so the loop
                // always ends.
                if (skip == 0 || skip > srcLeft) skip = srcLeft;
                src += skip;
                srcLeft -= skip;
                // Puts the descriptor back in its initial state, so the skipped bytes do not
                // affect what follows.
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        // A call without input makes iconv write out any closing sequence it still owes.
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        return true;
    }

private:
    iconv_t cd_;
};

} // namespace

std::string sjisUpper(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size();) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        // A trail byte can look like a letter: in 0x83 0x61 the second byte equals 'a', so both
        // are stepped over.
        if (isSjisLead(c)) {
            i += 2;
            continue;
        }
        if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
        ++i;
    }
    return out;
}

size_t sjisCharLength(std::string_view text, size_t i) {
    if (i >= text.size()) return 0;
    if (isSjisLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) return 2;
    return 1;
}

std::string toUtf8(std::string_view bytes, Codepage from) {
    std::string out;
    Converter conv("UTF-8", iconvName(from));
    // Without a converter the bytes are returned unconverted.
    if (!conv.ok()) return std::string(bytes);
    conv.convert(bytes, out, [&](size_t offset, size_t& skip, std::string& o) {
        // The offset lies inside the text, so the length is 1 or 2 and conversion moves on; a
        // skipped pair becomes a single U+FFFD.
        skip = sjisCharLength(bytes, offset);
        o += "\xEF\xBF\xBD";
        return true;
    });
    return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8, Codepage to) {
    std::string out;
    Converter conv(iconvName(to), "UTF-8");
    if (!conv.ok()) return std::nullopt;
    // All or nothing: the part converted before a failure is discarded.
    if (!conv.convert(utf8, out, [](size_t, size_t&, std::string&) { return false; }))
        return std::nullopt;
    return out;
}

std::string sjisLiteral(const char* utf8) { return fromUtf8(utf8).value_or(utf8); }

size_t firstUnconvertible(std::string_view utf8, Codepage to) {
    std::string out;
    Converter conv(iconvName(to), "UTF-8");
    size_t bad = std::string_view::npos;
    // A converter that cannot be opened gives 0, the same answer as a bad first character.
    if (!conv.ok()) return 0;
    conv.convert(utf8, out, [&](size_t offset, size_t&, std::string&) {
        bad = offset;
        return false;
    });
    return bad;
}

} // namespace qarn
