/*
 * Decodes and encodes packed pictures of 4 bytes per pixel. Decoding undoes a dictionary stage,
 * then an optional run-length stage, then an optional delta stage; encoding applies them in the
 * opposite order, and the header's flags say which optional ones were used. The two stream
 * decoders check lengths against the input and output that remain, and on failure leave only the
 * bytes already made. The encoder's window, length limits and token layouts mirror what the
 * decoders read, so both sides must change together.
 */
#include "resources/picture_codec.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/graphics.h"

namespace qarn {
namespace {

// Assembled byte by byte, so neither the host's byte order nor the pointer's alignment matters.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The error pointer may be null. Functions returning an optional drop the false result with a
// comma expression and return nullopt instead.
bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// The run-length stream can never need to be much longer than the raw bytes
// (a literal token adds one byte per 128); anything larger is refused before
// memory is allocated for it.
size_t maxStageOneLength(size_t raw) { return raw + raw / 64 + 4096; }

} // namespace

// Checks only that a header is present; decodePictureBytes judges the values. Bytes 0 and 1 are
// not read.
std::optional<PictureHeader> readPictureHeader(std::span<const uint8_t> s) {
    if (s.size() < kPictureHeaderSize) return std::nullopt;
    PictureHeader h;
    h.flags = s[2];
    h.bytesPerPixel = s[3];
    h.packedLength = le32(&s[4]);
    h.stageOneLength = le32(&s[8]);
    h.width = static_cast<uint16_t>(s[12] | s[13] << 8);
    h.height = static_cast<uint16_t>(s[14] | s[15] << 8);
    return h;
}

// A control byte holds eight flags, highest bit first: 0 announces one literal byte, 1 a token. It
// is fetched only when a flag is needed, and decoding stops once target bytes are made, so input
// left over is ignored.
bool decodeDictionaryStage(std::span<const uint8_t> packed, size_t target,
                           std::vector<uint8_t>& outVec) {
    outVec.resize(target);
    uint8_t* out = outVec.data();
    const uint8_t* in = packed.data();
    const size_t inLen = packed.size();
    size_t ip = 0, op = 0;
    unsigned control = 0, bitsLeft = 0;
    auto done = [&](bool ok) {
        outVec.resize(op);
        return ok;
    };
    while (op < target) {
        if (bitsLeft == 0) {
            if (ip >= inLen) return done(false);
            control = in[ip++];
            bitsLeft = 8;
        }
        --bitsLeft;
        const bool token = (control >> bitsLeft) & 1;
        if (!token) {
            if (ip >= inLen) return done(false);
            out[op++] = in[ip++];
            continue;
        }
        if (ip >= inLen) return done(false);
        const unsigned d = in[ip++];
        size_t length, distance;
        // Low bits 11 mark a run of 9-40 plain bytes, which costs a single flag: d = 0x07 copies
        // 10 bytes.
        if (d < 0x80) {
            if ((d & 3) == 3) {
                length = (d >> 2) + 9;
                // Comparing with what remains, rather than adding to ip or op, cannot overflow,
                // since neither index ever passes its end.
                if (length > inLen - ip || length > target - op) return done(false);
                std::memcpy(out + op, in + ip, length);
                ip += length;
                op += length;
                continue;
            }
            // Short reference: d = 0x05 means length 3 at distance 2.
            length = (d & 3) + 2;
            distance = (d >> 2) + 1;
        } else if (!(d & 0x40)) {
            if (ip >= inLen) return done(false);
            const unsigned e = in[ip++];
            // Medium reference: d = 0x81, e = 0x23 means length 6 at distance 19, that is 1 * 16 +
            // 2 + 1.
            length = (e & 0x0F) + 3;
            distance = ((d & 0x3F) * 16 + (e >> 4)) + 1;
        } else {
            if (inLen - ip < 2) return done(false);
            const unsigned e = in[ip], f = in[ip + 1];
            ip += 2;
            // Long reference: distances reach 63 * 256 + 255 + 1 = 16384. Third bytes up to 252
            // mean lengths 3-255; the top three values stand for 256, 1024 and 4096.
            distance = (d & 0x3F) * 256 + e + 1;
            length = f == 255 ? 4096 : f == 254 ? 1024 : f == 253 ? 256 : f + 3;
        }
        // Must come before src is formed: a distance above op would point before the start of the
        // output.
        if (distance > op || length > target - op) return done(false);
        uint8_t* dst = out + op;
        const uint8_t* src = dst - distance;
        // A reference may overlap its own output, which memcpy does not allow. The forward loop
        // then rereads bytes it has just written: after "AB", distance 2 and length 6 add
        // "ABABAB". Distance 1 is plain repetition of the last byte.
        if (distance >= length) {
            std::memcpy(dst, src, length);
        } else if (distance == 1) {
            std::memset(dst, *src, length);
        } else {
            for (size_t i = 0; i < length; ++i) dst[i] = src[i];
        }
        op += length;
    }
    return done(true);
}

// A first byte below 0x80 is followed by 1-128 literal bytes. Otherwise it starts a run: bits 5-6
// give a unit of 1-4 bytes, and the low five bits with the next byte give a count of 1-8192. For
// example E0 09 repeats the following 4-byte unit 10 times.
bool decodeRunLengthStage(std::span<const uint8_t> inSpan, size_t rawLength,
                          std::vector<uint8_t>& outVec) {
    outVec.resize(rawLength);
    uint8_t* out = outVec.data();
    const uint8_t* in = inSpan.data();
    const size_t inLen = inSpan.size();
    size_t ip = 0, op = 0;
    auto done = [&](bool ok) {
        outVec.resize(op);
        return ok;
    };
    while (op < rawLength) {
        if (ip >= inLen) return done(false);
        const unsigned c = in[ip++];
        if (c < 0x80) {
            const size_t n = (c & 0x7F) + 1;
            if (n > inLen - ip || n > rawLength - op) return done(false);
            std::memcpy(out + op, in + ip, n);
            ip += n;
            op += n;
            continue;
        }
        if (ip >= inLen) return done(false);
        size_t n = ((c & 0x1F) * 256 + in[ip++]) + 1;
        const size_t u = ((c >> 5) & 3) + 1;
        if (u > inLen - ip) return done(false);
        const size_t remaining = rawLength - op;
        // A run longer than the picture is cut to the whole units that fit: with 10 bytes left, a
        // 4-byte unit is written twice. An overlong literal run fails instead.
        if (n * u > remaining) n = remaining / u;
        const uint8_t* value = in + ip;
        ip += u;
        if (n == 0) return done(false); // a unit that no longer fits: the stream is off
        if (u == 1) {
            std::memset(out + op, value[0], n);
            op += n;
        } else {
            for (size_t k = 0; k < n; ++k) {
                std::memcpy(out + op, value, u);
                op += u;
            }
        }
    }
    return done(true);
}

void decodeDeltaStage(std::span<uint8_t> bytes) {
    const size_t n = bytes.size();
    // The first four bytes have no predecessor and are stored as they are.
    if (n <= 4) return;
    // Each byte adds the byte four places before it (its lane's running sum).
    uint8_t* p = bytes.data();
    // Must run forwards, since p[i - 4] has to be decoded already. Sums wrap at 256: a lane
    // holding 10 then 250 decodes to 10 then 4.
    for (size_t i = 4; i < n; ++i) p[i] = static_cast<uint8_t>(p[i] + p[i - 4]);
}

std::optional<RawPicture> decodePictureBytes(std::span<const uint8_t> stream, std::string* error) {
    auto header = readPictureHeader(stream);
    if (!header) return fail(error, "the stream is shorter than a picture header"), std::nullopt;
    const PictureHeader& h = *header;
    if (h.bytesPerPixel != 4)
        return fail(error, "the picture does not have 4 bytes per pixel"), std::nullopt;
    if (!validPictureSize(h.width, h.height))
        return fail(error, "the picture's size is not valid"), std::nullopt;
    // Widening the first factor makes the product size_t; two 16-bit values would otherwise
    // multiply as int and could overflow.
    const size_t raw = size_t(h.width) * h.height * 4;
    // The subtraction cannot wrap, because readPictureHeader has refused streams shorter than the
    // header.
    if (h.packedLength > stream.size() - kPictureHeaderSize)
        return fail(error, "the packed data is longer than the stream"), std::nullopt;
    const bool runLength = h.flags & kPictureRunLength;
    // Without the run-length stage the header's stageOneLength is ignored and the dictionary stage
    // writes straight into pic.bytes.
    const size_t target = runLength ? h.stageOneLength : raw;
    if (runLength && target > maxStageOneLength(raw))
        return fail(error, "the run-length stream is too long for the picture"), std::nullopt;
    std::span<const uint8_t> packed = stream.subspan(kPictureHeaderSize, h.packedLength);
    RawPicture pic;
    pic.width = h.width;
    pic.height = h.height;
    std::vector<uint8_t> stageOne;
    if (!decodeDictionaryStage(packed, target, runLength ? stageOne : pic.bytes))
        return fail(error, "the dictionary stage is damaged"), std::nullopt;
    // Success of the last stream stage means pic.bytes holds exactly raw bytes, which
    // decodePicture's copy depends on.
    if (runLength && !decodeRunLengthStage(stageOne, raw, pic.bytes))
        return fail(error, "the run-length stage is damaged"), std::nullopt;
    if (h.flags & kPictureDelta) decodeDeltaStage(pic.bytes);
    return pic;
}

int decodePicture(Graphics& graphics, std::span<const uint8_t> stream, std::string* error) {
    auto pic = decodePictureBytes(stream, error);
    if (!pic) return -1;
    const int image = graphics.makeImage(pic->width, pic->height, true);
    if (image < 0) {
        fail(error, "no image could be made");
        return -1;
    }
    // One copy for the whole picture needs image memory whose rows follow each other without gaps.
    std::memcpy(graphics.imagePixels(image), pic->bytes.data(), pic->bytes.size());
    return image;
}

// ---------------------------------------------------------------- encoding

namespace {

// Writes the flag and data layout that decodeDictionaryStage reads. bit() must run before an
// item's bytes are appended, because every eighth call first reserves the control byte that
// precedes them. Flags unused in the last control byte stay 0.
class TokenWriter {
public:
    explicit TokenWriter(std::vector<uint8_t>& out) : out_(out) {}
    void literal(uint8_t b) {
        bit(false);
        out_.push_back(b);
    }
    void token(std::initializer_list<uint8_t> bytes) {
        bit(true);
        out_.insert(out_.end(), bytes);
    }
    // Lengths outside 9-40 do not fit the token: 9 gives 0x03 and 40 gives 0x7F, the last value
    // below the reference tokens.
    void literalRun(const uint8_t* p, size_t n) { // 9..40
        token({static_cast<uint8_t>(((n - 9) << 2) | 3)});
        out_.insert(out_.end(), p, p + n);
    }

private:
    void bit(bool one) {
        if (bits_ == 0) {
            controlAt_ = out_.size();
            out_.push_back(0);
            bits_ = 8;
        }
        --bits_;
        if (one) out_[controlAt_] |= static_cast<uint8_t>(1u << bits_);
    }
    std::vector<uint8_t>& out_;
    // An index rather than a pointer, since appending may move the vector's storage before all
    // eight flags are set.
    size_t controlAt_ = 0;
    unsigned bits_ = 0;
};

// The farthest distance a long reference can hold: 14 bits plus one.
constexpr size_t kWindow = 16384;
// Pictures up to this raw size try every stage choice in full.
constexpr size_t kFullSearchBytes = size_t(4) << 20;
constexpr size_t kMaxMatch = 4096;
// The number of earlier positions tried per search; more finds better matches and takes longer.
constexpr int kChainDepth = 48;
constexpr int kFastChainDepth = 8;
// The chain links of the last positions, twice the window: a position
// inside the window never has its link overwritten.
constexpr size_t kPrevRing = 2 * kWindow;
constexpr int kHashBits = 16;

// The longest length a long back-reference can say that is not above n.
size_t longLength(size_t n) {
    // The third token byte has no code for lengths between 256, 1024 and 4096, so a match of 700
    // is shortened to 256 and the following bytes are searched again.
    if (n >= 4096) return 4096;
    if (n >= 1024) return 1024;
    if (n >= 256) return 256;
    return n;
}

// The back-reference tokens: one byte (distance up to 32, 2-4 bytes), two
// bytes (distance up to 1024, 3-18 bytes) and three bytes (the window).
enum class TokenKind { None, Short, Medium, Long };

// The default value, with saving 0, means that no token beats literals.
struct Match {
    size_t length = 0, distance = 0;
    int saving = 0; // bits saved against literals
    TokenKind kind = TokenKind::None;
};

// The best token for a match of `len` at `dist`, as bits saved (a literal
// costs 9 bits, a short token 9, medium 17, long 25).
Match tokenFor(size_t len, size_t dist) {
    Match m;
    if (dist == 0) return m;
    auto consider = [&](size_t l, int cost, TokenKind kind) {
        const int saving = int(l) * 9 - cost;
        // A strict comparison, so a tie keeps the smaller token considered first. Length 4 at
        // distance 5 takes Short (27 bits saved against 19 and 11); length 20 at distance 100
        // takes Long, 155 bits against 145 for a Medium cut to 18.
        if (saving > m.saving) m = {l, dist, saving, kind};
    };
    if (dist <= 32 && len >= 2) consider(std::min<size_t>(len, 4), 9, TokenKind::Short);
    if (dist <= 1024 && len >= 3) consider(std::min<size_t>(len, 18), 17, TokenKind::Medium);
    if (dist <= kWindow && len >= 3) consider(longLength(len), 25, TokenKind::Long);
    return m;
}

// Hash chains over three-byte sequences: head_ holds the newest position for each hash, prev_
// links a position to the one before it with the same hash, and -1 ends a chain. Positions go in
// once, in rising order. best(i) expects those before i to be inserted but not i itself, which
// would be found as its own match at distance 0.
class MatchFinder {
public:
    MatchFinder(std::span<const uint8_t> data, int chainDepth)
        : d_(data), head_(size_t(1) << kHashBits, -1), prev_(kPrevRing, -1), chainDepth_(chainDepth) {}

    void insert(size_t i) {
        // The last two positions have no three bytes to hash, and positions already inserted are
        // skipped, as a second insertion would link a position to itself.
        if (i + 3 > d_.size() || i < inserted_) return;
        const uint32_t h = hash(i);
        prev_[i & (kPrevRing - 1)] = head_[h];
        head_[h] = static_cast<int32_t>(i);
        inserted_ = i + 1;
    }
    void insertUpTo(size_t end) {
        for (size_t i = inserted_; i < end; ++i) insert(i);
    }
    Match best(size_t i) const {
        Match best;
        // Keeps matches inside the data and within the longest length a token can hold.
        const size_t limit = std::min(kMaxMatch, d_.size() - i);
        if (limit < 2) return best;
        // Short references: the last 32 positions, two bytes or more.
        for (size_t dist = 1; dist <= 32 && dist <= i; ++dist) {
            size_t l = 0;
            while (l < 4 && l < limit && d_[i + l] == d_[i - dist + l]) ++l;
            Match m = tokenFor(l, dist);
            if (m.saving > best.saving) best = m;
        }
        // hash() reads three bytes. For the same reason two-byte matches are found only by the
        // scan above, not through the chains.
        if (limit < 3) return best;
        int32_t cand = head_[hash(i)];
        for (int depth = 0; cand >= 0 && depth < chainDepth_; ++depth) {
            const size_t c = static_cast<size_t>(cand);
            const size_t dist = i - c;
            if (dist > kWindow) break;
            // Different sequences can share a hash, so the bytes themselves are compared.
            if (d_[c] == d_[i] && d_[c + 1] == d_[i + 1] && d_[c + 2] == d_[i + 2]) {
                size_t l = 3;
                while (l < limit && d_[c + l] == d_[i + l]) ++l;
                Match m = tokenFor(l, dist);
                if (m.saving > best.saving) best = m;
                // No later candidate can be longer, and as the chain only goes further back, none
                // can have a cheaper token.
                if (l == limit) break;
            }
            // The ring holds every position of the window; an older link
            // is cut off by the distance test above.
            cand = prev_[c & (kPrevRing - 1)];
            // A link must lead to an older position; a slot reused by a newer one would otherwise
            // send the walk forwards and could make it circle.
            if (cand >= 0 && static_cast<size_t>(cand) >= c) break;
        }
        return best;
    }

private:
    uint32_t hash(size_t i) const {
        const uint32_t v = uint32_t(d_[i]) | uint32_t(d_[i + 1]) << 8 | uint32_t(d_[i + 2]) << 16;
        // The top 16 bits of the product select one of head_'s 65536 entries.
        return (v * 2654435761u) >> (32 - kHashBits);
    }
    std::span<const uint8_t> d_;
    std::vector<int32_t> head_, prev_;
    int chainDepth_;
    size_t inserted_ = 0;
};

// A run of n bytes costs 9 + 8n bits and single literals cost 9n, so runs break even at 9. For 45
// bytes this writes a run of 40 and then 5 literals.
void flushLiterals(TokenWriter& w, const uint8_t* p, size_t n) {
    while (n >= 9) {
        const size_t k = std::min<size_t>(n, 40);
        w.literalRun(p, k);
        p += k;
        n -= k;
    }
    for (size_t i = 0; i < n; ++i) w.literal(p[i]);
}

// The match must come from tokenFor, which limits length and distance to what each kind can hold.
// A Short length of at most 4 keeps the low bits from becoming 11, the literal-run mark; a Medium
// distance of at most 1024 leaves bit 0x40 clear.
void emitMatch(TokenWriter& w, const Match& m) {
    const size_t dist = m.distance - 1;
    switch (m.kind) {
    case TokenKind::Short:
        w.token({static_cast<uint8_t>((dist << 2) | (m.length - 2))});
        break;
    case TokenKind::Medium:
        w.token({static_cast<uint8_t>(0x80 | (dist >> 4)),
                 static_cast<uint8_t>(((dist & 15) << 4) | (m.length - 3))});
        break;
    default: {
        // Lengths up to 255 give at most 252, so they never collide with the three special codes.
        const uint8_t f = m.length == 4096 ? 255 : m.length == 1024 ? 254 : m.length == 256 ? 253
                                                                   : static_cast<uint8_t>(m.length - 3);
        w.token({static_cast<uint8_t>(0xC0 | (dist >> 8)), static_cast<uint8_t>(dist & 0xFF), f});
        break;
    }
    }
}

} // namespace

std::vector<uint8_t> encodeDictionaryStage(std::span<const uint8_t> raw, PictureEffort effort) {
    const bool fast = effort == PictureEffort::Bounded;
    std::vector<uint8_t> out;
    out.reserve(raw.size() / 2 + 64);
    TokenWriter w(out);
    MatchFinder finder(raw, fast ? kFastChainDepth : kChainDepth);
    // Bytes from literalStart up to i are literals not yet written; they go out just before the
    // next match or at the end.
    size_t i = 0, literalStart = 0, misses = 0;
    Match next;
    bool haveNext = false;
    while (i < raw.size()) {
        finder.insertUpTo(i);
        // After a deferral i has moved to the position next was searched at, so the search is not
        // repeated.
        Match m = haveNext ? next : finder.best(i);
        haveNext = false;
        if (!fast && m.saving > 0 && i + 1 < raw.size()) {
            // One step of lazy matching: a clearly better match one byte on
            // is worth a literal.
            finder.insertUpTo(i + 1);
            Match later = finder.best(i + 1);
            // The 9 bits are the price of the literal that waiting adds: against a saving of 20,
            // the later match must save at least 30.
            if (later.saving > m.saving + 9) {
                next = later;
                haveNext = true;
                ++i;
                continue;
            }
        }
        // In bounded mode the first 32 misses step by 1, the next 32 by 2, and so on up to 64.
        // Skipped bytes remain pending literals and still enter the finder. i may pass the end, so
        // the final flush measures from raw.size().
        if (m.saving <= 0) {
            // Bounded effort: the longer nothing matched, the further the
            // next search (data that does not compress is passed quickly).
            i += fast ? 1 + std::min<size_t>(misses++ >> 5, 63) : 1;
            continue;
        }
        misses = 0;
        flushLiterals(w, raw.data() + literalStart, i - literalStart);
        emitMatch(w, m);
        i += m.length;
        literalStart = i;
    }
    flushLiterals(w, raw.data() + literalStart, raw.size() - literalStart);
    return out;
}

// Greedy counterpart of decodeRunLengthStage: at each position it takes the most profitable run or
// leaves the byte to the pending literals that start at literalStart.
std::vector<uint8_t> encodeRunLengthStage(std::span<const uint8_t> raw) {
    std::vector<uint8_t> out;
    out.reserve(raw.size() / 2 + 64);
    const size_t n = raw.size();
    size_t i = 0, literalStart = 0;
    // Literals go out in pieces of at most 128: 300 bytes become 128, 128 and 44, with length
    // bytes 127, 127 and 43.
    auto flush = [&](size_t end) {
        while (literalStart < end) {
            const size_t k = std::min<size_t>(end - literalStart, 128);
            out.push_back(static_cast<uint8_t>(k - 1));
            out.insert(out.end(), raw.begin() + literalStart, raw.begin() + literalStart + k);
            literalStart += k;
        }
    };
    while (i < n) {
        // The unit (1-4 bytes) whose repetition here saves the most bytes.
        size_t bestUnit = 0, bestCount = 0;
        long bestSaving = 0;
        for (size_t u = 1; u <= 4 && i + 2 * u <= n; ++u) {
            size_t count = 1;
            // 8192 is the largest count that 13 bits can hold when stored minus one.
            while (count < 8192 && i + (count + 1) * u <= n &&
                   std::memcmp(&raw[i], &raw[i + count * u], u) == 0)
                ++count;
            // A run is written as two bytes plus one unit: five equal bytes save 2, four save only
            // 1.
            const long saving = long(count * u) - long(2 + u);
            if (count >= 2 && saving > bestSaving) {
                bestSaving = saving;
                bestUnit = u;
                bestCount = count;
            }
        }
        // A saving of one byte is passed over, since breaking a literal run in two can cost an
        // extra length byte.
        if (bestSaving <= 1) {
            ++i;
            continue;
        }
        flush(i);
        const size_t c = bestCount - 1;
        out.push_back(static_cast<uint8_t>(0x80 | ((bestUnit - 1) << 5) | (c >> 8)));
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.insert(out.end(), raw.begin() + i, raw.begin() + i + bestUnit);
        i += bestCount * bestUnit;
        literalStart = i;
    }
    flush(n);
    return out;
}

void encodeDeltaStage(std::span<uint8_t> bytes) {
    // Runs backwards so that bytes[i - 4] still has its original value; forwards it would subtract
    // differences. The first four bytes stay unchanged, and shorter or empty input is left alone.
    for (size_t i = bytes.size(); i-- > 4;) bytes[i] = static_cast<uint8_t>(bytes[i] - bytes[i - 4]);
}

std::optional<std::vector<uint8_t>> encodePicture(int width, int height, std::span<const uint8_t> bgra,
                                                  uint8_t flags, PictureEffort effort) {
    // The header stores width and height in 16 bits each.
    if (width < 1 || height < 1 || width > 65535 || height > 65535 ||
        !validPictureSize(width, height))
        return std::nullopt;
    const size_t raw = size_t(width) * height * 4;
    if (bgra.size() < raw) return std::nullopt;
    // The delta stage works in place, so the caller's pixels are copied; bytes beyond the
    // picture's size are ignored.
    std::vector<uint8_t> bytes(bgra.begin(), bgra.begin() + raw);
    if (flags & kPictureDelta) encodeDeltaStage(bytes);
    // Stays 0 without the run-length stage, where the decoder does not use it.
    uint32_t stageOne = 0;
    if (flags & kPictureRunLength) {
        bytes = encodeRunLengthStage(bytes);
        stageOne = static_cast<uint32_t>(bytes.size());
    }
    std::vector<uint8_t> packed = encodeDictionaryStage(bytes, effort);
    std::vector<uint8_t> out(kPictureHeaderSize, 0);
    // Only the flags of stages actually applied are stored; other bits passed in are dropped.
    out[2] = flags & (kPictureRunLength | kPictureDelta);
    out[3] = 4;
    put32(&out[4], static_cast<uint32_t>(packed.size()));
    put32(&out[8], stageOne);
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

std::optional<std::vector<uint8_t>> encodePictureSmallest(int width, int height,
                                                          std::span<const uint8_t> bgra) {
    constexpr uint8_t kChoices[] = {0, kPictureRunLength, kPictureDelta, kPictureRunLength | kPictureDelta};
    if (width < 1 || height < 1 || !validPictureSize(width, height)) return std::nullopt;
    const size_t rowBytes = size_t(width) * 4, raw = rowBytes * size_t(height);
    if (bgra.size() < raw) return std::nullopt;
    // Up to 4 MiB of raw pixels, all four stage choices are encoded and the smallest kept; on a
    // tie the earlier choice stays.
    if (raw <= kFullSearchBytes) {
        std::optional<std::vector<uint8_t>> best;
        for (uint8_t flags : kChoices) {
            auto candidate = encodePicture(width, height, bgra, flags);
            if (!candidate) return std::nullopt;
            if (!best || candidate->size() < best->size()) best = std::move(candidate);
        }
        return best;
    }
    // A large picture: the stages are chosen on a sample of bands of rows
    // spread over it, then the whole is encoded once, with bounded effort.
    constexpr size_t kBands = 16, kSampleBytes = size_t(1) << 20;
    // Each band gets 65536 bytes' worth of rows. At a width of 4000 a row is 16000 bytes, so a
    // band has 4 rows and the sample 64. At least one row is taken even when a single row is
    // larger than that.
    const size_t bandRows = std::max<size_t>(1, kSampleBytes / kBands / rowBytes);
    std::vector<uint8_t> sample;
    size_t sampleRows = 0;
    for (size_t b = 0; b < kBands; ++b) {
        // Bands start at sixteenths of the height, and the minimum below keeps the last ones
        // inside the picture. In a low picture bands can overlap and repeat rows, which affects
        // only the estimate.
        const size_t first = size_t(height) * b / kBands;
        const size_t rows = std::min(bandRows, size_t(height) - first);
        sample.insert(sample.end(), bgra.begin() + long(first * rowBytes),
                      bgra.begin() + long((first + rows) * rowBytes));
        sampleRows += rows;
    }
    // encodePicture refuses heights above 65535 but accepts surplus bytes, so capping the height
    // is enough.
    const int sampleHeight = static_cast<int>(std::min<size_t>(sampleRows, 65535));
    uint8_t bestFlags = 0;
    size_t bestSize = SIZE_MAX;
    for (uint8_t flags : kChoices) {
        auto candidate = encodePicture(width, sampleHeight, sample, flags, PictureEffort::Bounded);
        // If no sample can be encoded, bestFlags stays 0 and the picture gets the dictionary stage
        // alone.
        if (candidate && candidate->size() < bestSize) {
            bestSize = candidate->size();
            bestFlags = flags;
        }
    }
    return encodePicture(width, height, bgra, bestFlags, PictureEffort::Bounded);
}

} // namespace qarn
