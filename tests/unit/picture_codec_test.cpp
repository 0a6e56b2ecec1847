/*
 * Checks the picture codec stage by stage, then as a whole, then by round trips. Hand-built
 * streams fix the byte format of the dictionary, run-length and delta stages, and damaged ones
 * must be refused without writing past the target size. Complete pictures put a 16-byte header
 * before the packed data, and decoding undoes the dictionary stage, then run lengths, then deltas,
 * as the flags ask. The encoder tests take generated pixels through encoding and back for each
 * flag choice, and read a packed stream's tokens to see which forms the encoder used.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "platform/graphics/graphics.h"
#include "resources/picture_codec.h"

namespace qarn {
namespace {

using Bytes = std::vector<uint8_t>;

// A picture stream: header (flags, w, h, packed length, stage-one length)
// and the packed bytes.
Bytes stream(uint8_t flags, int w, int h, const Bytes& packed, uint32_t stageOne = 0, uint8_t bpp = 4) {
    // Numbers are stored low byte first: packed length at 4, stage-one length at 8, width at 12,
    // height at 14. A width of 301 becomes 0x2D, 0x01. Bytes 0 and 1 stay zero.
    Bytes s(16, 0);
    s[2] = flags;
    s[3] = bpp;
    const uint32_t n = static_cast<uint32_t>(packed.size());
    for (int i = 0; i < 4; ++i) s[4 + i] = static_cast<uint8_t>(n >> (8 * i));
    for (int i = 0; i < 4; ++i) s[8 + i] = static_cast<uint8_t>(stageOne >> (8 * i));
    s[12] = static_cast<uint8_t>(w), s[13] = static_cast<uint8_t>(w >> 8);
    s[14] = static_cast<uint8_t>(h), s[15] = static_cast<uint8_t>(h >> 8);
    s.insert(s.end(), packed.begin(), packed.end());
    return s;
}

Bytes iota(size_t n, uint8_t from = 1) {
    Bytes b(n);
    // Values wrap at 256, so long sequences repeat every 256 bytes.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(from + i);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Assembles dictionary-stage streams token by token (control bits first).
class Tokens {
public:
    Tokens& lit(uint8_t b) { return bit(0, {b}); }
    Tokens& lits(const Bytes& b) {
        for (uint8_t x : b) lit(x);
        return *this;
    }
    Tokens& tok(Bytes b) { return bit(1, std::move(b)); }
    Bytes bytes() const { return out_; }

private:
    // Adds one token and its control bit. One control byte serves the next eight tokens, highest
    // bit first, and is reserved in front of the first of them, then filled in as they arrive. For
    // example, lit(1).tok({0x80, 0x0F}) gives 0x40, 1, 0x80, 0x0F: the second token's bit is 0x40.
    Tokens& bit(int one, Bytes b) {
        if (bits_ == 0) {
            at_ = out_.size();
            out_.push_back(0);
            bits_ = 8;
        }
        --bits_;
        if (one) out_[at_] |= static_cast<uint8_t>(1u << bits_);
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    Bytes out_;
    // Position of the current control byte. It is an index because out_ may reallocate while the
    // byte is still being filled.
    size_t at_ = 0;
    int bits_ = 0;
};

Bytes repeatTail(Bytes b, size_t distance, size_t length) {
    // The source moves along with the growing end, so a copy may be longer than its distance and
    // reads bytes it has just written: {1, 2} with distance 2 and length 3 becomes 1, 2, 1, 2, 1.
    for (size_t i = 0; i < length; ++i) b.push_back(b[b.size() - distance]);
    return b;
}

struct DictionaryCase {
    const char* what;
    Bytes packed;
    Bytes expected;
};

TEST(PictureCodecDictionary, EachTokenFormDecodesAsSpecified) {
    const Bytes k1024 = iota(1024, 3);
    // The cases sit at both ends of each form's range. A literal run holds (d >> 2) + 9 bytes:
    // 0x03 gives 9, 0x7F gives 31 + 9 = 40. A short copy takes (d & 3) + 2 bytes from (d >> 2) + 1
    // back: 0x7E gives 4 bytes from 32 back. Medium copies reach 18 bytes and distance 1024, long
    // ones distance 16384. The long form's last byte f means f + 3 bytes up to 252, then 256, 1024
    // and 4096 for 253, 254 and 255.
    const std::vector<DictionaryCase> cases = {
        {"single literals", Tokens().lits(iota(8)).bytes(), iota(8)},
        {"d=0x03: 9 literals", Tokens().tok(cat({{0x03}, iota(9)})).bytes(), iota(9)},
        {"d=0x7F: 40 literals", Tokens().tok(cat({{0x7F}, iota(40)})).bytes(), iota(40)},
        {"d=0x04: 2 bytes from 2 back", Tokens().lits({5, 6}).tok({0x04}).bytes(), {5, 6, 5, 6}},
        {"d=0x7E: 4 bytes from 32 back", Tokens().lits(iota(32)).tok({0x7E}).bytes(),
         repeatTail(iota(32), 32, 4)},
        {"d=0x80 e=0x00: 3 bytes from 1 back", Tokens().lit(9).tok({0x80, 0x00}).bytes(), {9, 9, 9, 9}},
        {"d=0xBF e=0xFF: 18 bytes from 1024 back", Tokens().lits(k1024).tok({0xBF, 0xFF}).bytes(),
         repeatTail(k1024, 1024, 18)},
        {"long, distance 16384", Tokens().lits(iota(16384)).tok({0xFF, 0xFF, 0}).bytes(),
         repeatTail(iota(16384), 16384, 3)},
        {"long f=252: 255 bytes", Tokens().lits({1, 2}).tok({0xC0, 0x01, 252}).bytes(),
         repeatTail({1, 2}, 2, 255)},
        {"long f=253: 256 bytes", Tokens().lits({1, 2}).tok({0xC0, 0x01, 253}).bytes(),
         repeatTail({1, 2}, 2, 256)},
        {"long f=254: 1024 bytes", Tokens().lit(4).tok({0xC0, 0x00, 254}).bytes(), Bytes(1025, 4)},
        {"long f=255: 4096 bytes", Tokens().lits({1, 2, 3}).tok({0xC0, 0x02, 255}).bytes(),
         repeatTail({1, 2, 3}, 3, 4096)},
    };
    for (const DictionaryCase& c : cases) {
        Bytes out;
        // The decoder is told the size to reach; the token stream built here carries no length of
        // its own.
        ASSERT_TRUE(decodeDictionaryStage(c.packed, c.expected.size(), out)) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(PictureCodecDictionary, BadStreamsAreRefusedWithinBounds) {
    // Each stream fails against a target of 9 bytes. The first token 0x04 wants 2 bytes back with
    // nothing written; 0xC0, 0x05 wants 6 back with one byte written; the last stream supplies
    // only 8 of the 9 bytes.
    const std::vector<std::pair<const char*, Bytes>> bad = {
        {"reference before the start", Tokens().tok({0x04}).bytes()},
        {"long reference before the start", Tokens().lit(1).tok({0xC0, 0x05, 0}).bytes()},
        {"copy past the target", Tokens().lit(1).tok({0x80, 0x0F}).bytes()},
        {"literal run past the target", Tokens().tok(cat({{0x7F}, iota(40)})).bytes()},
        {"literal run past the packed data", Tokens().tok({0x03, 1, 2}).bytes()},
        {"token cut in its middle", Tokens().lit(1).tok({0xC0, 0x00}).bytes()},
        {"packed data ends early", Tokens().lits(iota(8)).bytes()},
    };
    for (const auto& [what, packed] : bad) {
        Bytes out;
        EXPECT_FALSE(decodeDictionaryStage(packed, 9, out)) << what;
        // A refused stream may leave partial output, but not more than the target.
        EXPECT_LE(out.size(), 9u) << what;
    }
}

TEST(PictureCodecRunLength, RunsLiteralsAndTheCutAtTheRawEnd) {
    struct Case {
        const char* what;
        Bytes in;
        Bytes expected;
    };
    // The first byte's top bits select the form and the count is stored less one: 0x02 is 3
    // literals, and 0x80, 0x03 is 4 copies of a byte. Runs take their low count bits from the
    // second byte, so 0x81, 0x00 means 256 + 1 = 257 copies.
    const std::vector<Case> cases = {
        {"literal", {0x02, 7, 8, 9}, {7, 8, 9}},
        {"byte run", {0x80, 0x03, 5}, {5, 5, 5, 5}},
        {"16-bit run", {0xA0, 0x01, 1, 2}, {1, 2, 1, 2}},
        {"3-byte run", {0xC0, 0x01, 1, 2, 3}, {1, 2, 3, 1, 2, 3}},
        {"count from both bytes", {0x81, 0x00, 6}, Bytes(257, 6)},
        {"a run past the end is cut", {0x02, 9, 9, 9, 0xA0, 0x09, 1, 2}, {9, 9, 9, 1, 2, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        Bytes out;
        // The cut case asks for 7 bytes: 3 literals leave room for 4 of the 20 bytes that ten
        // two-byte copies would give. Its last expected byte lies past the cut and is not
        // compared.
        const size_t raw = c.what == std::string("a run past the end is cut") ? 7 : c.expected.size();
        ASSERT_TRUE(decodeRunLengthStage(c.in, raw, out)) << c.what;
        EXPECT_EQ(out, Bytes(c.expected.begin(), c.expected.begin() + long(raw))) << c.what;
    }
    // The raw size is 4 for these. Unlike a run, a literal block that overshoots is refused, not
    // cut: 0x05 announces 6 bytes.
    const std::vector<std::pair<const char*, Bytes>> bad = {
        {"literal past the raw end", {0x05, 1, 2, 3, 4, 5, 6}},
        {"literal past the input", {0x02, 1}},
        {"run value cut off", {0xE0, 0x00, 1, 2}},
        {"input ends early", {0x80, 0x00, 1}},
    };
    for (const auto& [what, in] : bad) {
        Bytes out;
        EXPECT_FALSE(decodeRunLengthStage(in, 4, out)) << what;
    }
}

TEST(PictureCodecDelta, EachLaneAddsItsRunningSum) {
    // Four lanes are summed separately, modulo 256. Lane 0 holds 10, 1, 255 and becomes 10, 11,
    // then 266 - 256 = 10.
    Bytes b = {10, 20, 30, 40, 1, 2, 3, 4, 255, 0, 1, 2};
    decodeDeltaStage(b);
    EXPECT_EQ(b, (Bytes{10, 20, 30, 40, 11, 22, 33, 44, 10, 22, 34, 46}));
    // A row of identical pixels is stored as the first pixel and zeros.
    Bytes row = {9, 8, 7, 255, 9, 8, 7, 255, 9, 8, 7, 255};
    encodeDeltaStage(row);
    EXPECT_EQ(row, (Bytes{9, 8, 7, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PictureCodecPicture, FlagsZeroIsTheDictionaryStageAlone) {
    const Bytes pixels = iota(2 * 2 * 4);
    Graphics g;
    // With neither optional stage on, the dictionary output is the pixels themselves, so its
    // target is 2 * 2 * 4 = 16 bytes and the stage-one length stays 0.
    const Bytes s = stream(0, 2, 2, Tokens().lits(pixels).bytes());
    const int image = decodePicture(g, s);
    ASSERT_GE(image, 0);
    int w = 0, h = 0;
    g.imageSize(image, w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(Bytes(g.imagePixels(image), g.imagePixels(image) + 16), pixels);
}

TEST(PictureCodecPicture, AllThreeStagesInOrder) {
    // Run-length stream: one pixel, then 3 zero pixels (delta of a flat row).
    const Bytes rle = {0x03, 9, 8, 7, 255, 0x80, 11, 0};
    // 0xC0 turns on both optional stages. The stage-one length, 8 here, is the size of the
    // run-length stream that the dictionary stage must yield; that expands to 4 + 12 = 16 bytes,
    // and the running sums then turn the zeros into copies of the first pixel.
    const Bytes s = stream(0xC0, 4, 1, Tokens().lits(rle).bytes(), static_cast<uint32_t>(rle.size()));
    auto pic = decodePictureBytes(s);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->bytes, (Bytes{9, 8, 7, 255, 9, 8, 7, 255, 9, 8, 7, 255, 9, 8, 7, 255}));
}

TEST(PictureCodecPicture, BadHeadersAreRefused) {
    // These 16 literals are exactly a 2 x 2 picture, so each stream below fails for the one thing
    // changed in it. The 3 x 3 case, for instance, needs 36 bytes and gets 16.
    const Bytes packed = Tokens().lits(iota(16)).bytes();
    Bytes longer = stream(0, 2, 2, packed);
    longer[4] = 0xFF; // packed length past the stream
    const std::vector<std::pair<const char*, Bytes>> bad = {
        {"short header", Bytes(10, 0)},
        {"3 bytes a pixel", stream(0, 2, 2, packed, 0, 3)},
        {"zero width", stream(0, 0, 2, packed)},
        {"sizes past the largest picture", stream(0, 65535, 65535, packed)},
        {"packed length past the stream", longer},
        {"stage-one length far beyond the picture", stream(0x40, 2, 2, packed, 0xFFFFFFF0u)},
        {"stream ends before the pixels", stream(0, 3, 3, packed)},
    };
    Graphics g;
    for (const auto& [what, s] : bad) {
        std::string why;
        // A refusal must give both the -1 handle and a reason in the optional text argument.
        EXPECT_EQ(decodePicture(g, s, &why), -1) << what;
        EXPECT_FALSE(why.empty()) << what;
    }
}

// Varied pictures: noise, flat areas, gradients, repeating tiles.
Bytes picture(int kind, int w, int h, uint32_t seed) {
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(seed);
    Bytes px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            switch (kind) {
            case 0: for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(rng()); break;
            case 1: p[0] = 40, p[1] = 80, p[2] = 120, p[3] = 255; break;
            case 2: p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y), p[3] = 255; break;
            // Colours tile every 7 columns and 5 rows while alpha alternates by column, so a row
            // repeats only after 14 pixels.
            case 3: p[0] = uint8_t((x % 7) * 30), p[1] = uint8_t((y % 5) * 50), p[2] = 3, p[3] = uint8_t(x & 1 ? 0 : 255); break;
            // About three pixels in four are black and the others a random grey, which mixes short
            // runs with noise.
            default: p[0] = p[1] = p[2] = uint8_t(rng() % 4 == 0 ? rng() : 0), p[3] = 255; break;
            }
        }
    return px;
}

TEST(PictureCodecEncoder, RoundTripsBitExactlyWithTheSmallestFlags) {
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 5}, {64, 48}, {301, 7}, {200, 150}};
    std::set<uint8_t> chosen;
    for (int kind = 0; kind < 5; ++kind)
        for (auto [w, h] : sizes) {
            const Bytes px = picture(kind, w, h, uint32_t(kind * 100 + w));
            auto best = encodePictureSmallest(w, h, px);
            ASSERT_TRUE(best);
            // These are the four combinations of the two optional stages; the smallest encoding
            // may not be larger than any of them.
            for (uint8_t flags : {0x00, 0x40, 0x80, 0xC0}) {
                auto one = encodePicture(w, h, px, flags);
                ASSERT_TRUE(one);
                EXPECT_LE(best->size(), one->size());
                auto back = decodePictureBytes(*one);
                ASSERT_TRUE(back) << kind << " " << w << "x" << h << " flags " << int(flags);
                EXPECT_EQ(back->bytes, px) << kind << " " << w << "x" << h << " flags " << int(flags);
            }
            // Byte 2 of the stream is the flags, here the combination the encoder settled on.
            chosen.insert((*best)[2]);
            auto back = decodePictureBytes(*best);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->bytes, px);
        }
    // Different pictures are best served by different stages.
    EXPECT_GE(chosen.size(), 2u);
}

// The token forms a dictionary stream uses.
std::set<std::string> tokenForms(const Bytes& p) {
    std::set<std::string> forms;
    size_t ip = 0;
    int bits = 0;
    unsigned control = 0;
    // Follows the same layout as Tokens, stepping over each token's data without decoding it. It
    // expects a whole stream, such as the encoder's output.
    while (ip < p.size()) {
        if (bits == 0) control = p[ip++], bits = 8;
        if (ip >= p.size()) break;
        --bits;
        if (!((control >> bits) & 1)) {
            forms.insert("literal");
            ++ip;
            continue;
        }
        const unsigned d = p[ip++];
        // The run test must come before the short one, as both have d below 0x80 and only low bits
        // of 3 mark a run. The literals are skipped too: d = 0x03 moves on 9 bytes.
        if (d < 0x80 && (d & 3) == 3) forms.insert("run"), ip += (d >> 2) + 9;
        else if (d < 0x80) forms.insert("short");
        else if (!(d & 0x40)) forms.insert("medium"), ip += 1;
        else {
            // ip stands on the second distance byte, so the length byte is one further on.
            const unsigned f = p[ip + 1];
            forms.insert(f == 255 ? "long4096" : f == 254 ? "long1024" : f == 253 ? "long256" : "long");
            ip += 2;
        }
    }
    return forms;
}

TEST(PictureCodecEncoder, EmitsEveryTokenForm) {
    std::mt19937 rng(7);
    Bytes raw;
    auto noise = [&](size_t n) {
        for (size_t i = 0; i < n; ++i) raw.push_back(static_cast<uint8_t>(rng()));
    };
    noise(3);                                     // single literals
    noise(40);                                    // literal runs
    // The vector grows between the two pushes, so the second reads the byte after the first one's
    // source: together they copy 2 bytes from 5 back, within the short form's reach.
    raw.push_back(raw[raw.size() - 5]), raw.push_back(raw[raw.size() - 5]); // short
    noise(600);
    raw.insert(raw.end(), raw.end() - 500, raw.end() - 490); // medium
    noise(3000);
    const size_t far = raw.size() - 2000;
    raw.insert(raw.end(), raw.begin() + long(far), raw.begin() + long(far) + 100); // long
    noise(20);
    // Of n + 1 equal bytes the first can be a literal and the other n one copy from 1 back, which
    // matches the lengths 4096, 1024 and 256 that have their own codes. The noise between keeps
    // the runs apart, since all three values narrow to 0.
    for (size_t n : {4096u, 1024u, 256u}) {
        raw.insert(raw.end(), n + 1, static_cast<uint8_t>(n));
        noise(20);
    }
    const Bytes packed = encodeDictionaryStage(raw);
    const std::set<std::string> forms = tokenForms(packed);
    for (const char* f : {"literal", "run", "short", "medium", "long", "long256", "long1024", "long4096"})
        EXPECT_TRUE(forms.count(f)) << f;
    Bytes back;
    // Finding the forms is not enough; the stream must also decode to the input.
    ASSERT_TRUE(decodeDictionaryStage(packed, raw.size(), back));
    EXPECT_EQ(back, raw);
}

// Pictures past the full search (4 MiB of pixels) choose their stages on a
// sample and are encoded with bounded effort: still bit-exact for noise (the
// worst case) and smooth pictures. Their speed is measured in bench/.
TEST(PictureCodecEncoder, LargePicturesStayExactWithBoundedEffort) {
    const int w = 1100, h = 1000; // 4.4 MB of pixels
    // Noise, gradients and sparse greys.
    for (int kind : {0, 2, 4}) {
        const Bytes px = picture(kind, w, h, 11);
        auto best = encodePictureSmallest(w, h, px);
        ASSERT_TRUE(best);
        auto back = decodePictureBytes(*best);
        ASSERT_TRUE(back) << kind;
        EXPECT_EQ(back->bytes, px) << kind;
    }
    // Bounded effort on its own also round-trips every flag choice.
    const Bytes px = picture(3, 301, 77, 5);
    // This picture has only 301 * 77 * 4 = 92708 bytes, far below the size limit, so bounded
    // effort is requested explicitly.
    for (uint8_t flags : {0x00, 0x40, 0x80, 0xC0}) {
        auto one = encodePicture(301, 77, px, flags, PictureEffort::Bounded);
        ASSERT_TRUE(one);
        auto back = decodePictureBytes(*one);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->bytes, px) << int(flags);
    }
}

} // namespace
} // namespace qarn
