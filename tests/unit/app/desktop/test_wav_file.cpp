// Sound files through SDL's loader: what the game writes it reads back, the odd but
// playable files load, and what it cannot play it names, the file first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/desktop/wav_file.h"
#include "support/temp_folder.h"

namespace {

// Builds WAVE files byte by byte, so a test can state sizes and formats that a normal writer would
// never produce. A test joins `header` with its sample bytes, `raw` puts the result on disk, and
// `read_wav` gets the path.
class wav_file : public ::testing::Test {
protected:
    void SetUp() override {}
    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path reaches the reader. Binary mode keeps 0x0A bytes among the samples from
    // being translated on some platforms.
    std::filesystem::path raw(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }
    // Low byte first, as RIFF stores numbers: 1000 becomes E8 03 00 00. The braces build the
    // string from a list of chars, so zero bytes count and the length is always 4.
    static std::string le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
    static std::string le16(std::uint16_t v) { return {char(v), char(v >> 8)}; }
    // `data_len` is only what the header claims; the caller appends the samples and may append
    // fewer. `extra` goes in ahead of "fmt " and must be a whole chunk, padding included.
    static std::string header(int format, int channels, int bits, std::uint32_t data_len,
                              const std::string& extra = "") {
        const int rate = 8000;
        std::string fmt = le16(std::uint16_t(format)) + le16(std::uint16_t(channels)) + le32(rate) +
                          le32(std::uint32_t(rate * channels * bits / 8)) + le16(std::uint16_t(channels * bits / 8)) +
                          le16(std::uint16_t(bits));
        // 36 is "WAVE" (4), the fmt chunk (8 + 16) and the data chunk's own header (8).
        return "RIFF" + le32(36 + data_len) + "WAVE" + extra + "fmt " + le32(16) + fmt + "data" + le32(data_len);
    }
    support::temp_folder temp_{"hr-wav"};
    // Initialised from `temp_`, so it must stay declared after it.
    std::filesystem::path dir_ = temp_.path();
};

TEST_F(wav_file, written_samples_read_back) {
    desktop::wav_data w;
    w.channels = 2;
    w.rate = 22050;
    // Three stereo frames, holding both ends of the 16-bit range.
    w.samples = {0, -32768, 32767, 12, -12, 1000};
    ASSERT_TRUE(desktop::write_wav(dir_ / "a.wav", w));
    desktop::wav_data r;
    std::string err;
    ASSERT_TRUE(desktop::read_wav(dir_ / "a.wav", r, err)) << err;
    EXPECT_EQ(r.channels, 2);
    EXPECT_EQ(r.rate, 22050);
    EXPECT_EQ(r.samples, w.samples);
    // The peak is the size of -32768, one more than a 16-bit sample can hold.
    EXPECT_EQ(desktop::peak(r), 32768);
}

TEST_F(wav_file, eight_bit_chunks_after_others_and_short_data) {
    desktop::wav_data r;
    std::string err;
    // An unknown chunk before "fmt ", 8-bit samples centred on 128.
    const std::string list = "LIST" + le32(3) + "abc" + std::string(1, '\0');
    ASSERT_TRUE(desktop::read_wav(raw("u8.wav", header(1, 1, 8, 3, list) + std::string("\x80\xff\x00", 3)), r, err))
        << err;
    ASSERT_EQ(r.samples.size(), 3u);
    EXPECT_EQ(r.samples[0], 0);
    // 255 lies 127 above the centre of 128, and 127 * 256 = 32512.
    EXPECT_NEAR(r.samples[1], 127 << 8, 1);
    EXPECT_EQ(r.samples[2], -128 * 256);
    // A capture cut short: the data chunk claims more than the file holds.
    ASSERT_TRUE(desktop::read_wav(raw("short.wav", header(1, 1, 16, 1000) + le16(5) + le16(7)), r, err)) << err;
    // Of the 1000 bytes claimed only 4 exist, giving two samples. `r` still held the three from
    // the first file, so equality also shows that a read replaces old samples.
    EXPECT_EQ(r.samples, (std::vector<std::int16_t>{5, 7}));
}

TEST_F(wav_file, extensible_format_with_pcm_inside) {
    // 40-byte fmt chunk: the usual 16, an extension size, valid bits, channel mask and the
    // sub-format GUID whose first two bytes give the format.
    // KSDATAFORMAT_SUBTYPE_PCM: 00000001-0000-0010-8000-00aa00389b71.
    const std::string pcm_guid = le32(1) + le16(0) + le16(0x10) + std::string("\x80\x00\x00\xaa\x00\x38\x9b\x71", 8);
    // The extension size of 22 covers what follows it: valid bits (2), channel mask (4) and GUID
    // (16).
    std::string fmt = le16(0xFFFE) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16) + le16(22) + le16(16) +
                      le32(4) + pcm_guid;
    // 65436 is -100 as an unsigned 16-bit number (65536 - 100).
    const std::string bytes = "RIFF" + le32(4 + 8 + 40 + 8 + 4) + "WAVE" + "fmt " + le32(40) + fmt + "data" + le32(4) +
                              le16(100) + le16(65436);
    desktop::wav_data r;
    std::string err;
    ASSERT_TRUE(desktop::read_wav(raw("ext.wav", bytes), r, err)) << err;
    EXPECT_EQ(r.samples, (std::vector<std::int16_t>{100, -100}));
}

// Formats the hand-written reader refused and SDL decodes: float samples, and more
// channels than the mixer takes, mixed down to two.
TEST_F(wav_file, float_and_many_channels_are_converted_for_the_mixer) {
    desktop::wav_data r;
    std::string err;
    float half = 0.5f;
    std::string sample(reinterpret_cast<const char*>(&half), 4);
    ASSERT_TRUE(desktop::read_wav(raw("float.wav", header(3, 1, 32, 4) + sample), r, err)) << err;
    ASSERT_EQ(r.samples.size(), 1u);
    // Full scale is 32768, so 0.5 comes out near 16384.
    EXPECT_NEAR(r.samples[0], 16384, 2);
    ASSERT_TRUE(desktop::read_wav(
        raw("quad.wav", header(1, 4, 16, 8) + le16(1000) + le16(1000) + le16(1000) + le16(1000)), r, err))
        << err;
    EXPECT_EQ(r.channels, 2);
    // One frame of four channels becomes one frame of two.
    EXPECT_EQ(r.samples.size(), 2u);
}

TEST_F(wav_file, what_cannot_be_played_is_named) {
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"mp3.wav", header(0x55, 1, 16, 4) + le32(0), "not a WAVE file the game can play"},
        {"unknown.wav", header(0x1234, 1, 16, 4) + le32(0), "not a WAVE file the game can play"},
        {"text.wav", "hello, not a sound", "not a WAVE file the game can play"},
        {"nodata.wav", "RIFF" + le32(4) + "WAVE", "Missing fmt chunk"},
        {"empty.wav", header(1, 1, 16, 0), "empty.wav: the data chunk is empty, so there is no sound to play"},
        {"half_a_sample.wav", header(1, 1, 16, 1) + std::string(1, '\x05'), "there is no sound to play"},
    };
    for (auto& c : cases) {
        desktop::wav_data r;
        std::string err;
        EXPECT_FALSE(desktop::read_wav(raw(c.name, c.bytes), r, err)) << c.name;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // `rfind` with position 0 can match only at the start, so the message has to open with the
        // full path and a colon.
        EXPECT_EQ(err.rfind((dir_ / c.name).string() + ": ", 0), 0u) << err;
    }
    desktop::wav_data r;
    std::string err;
    EXPECT_FALSE(desktop::read_wav(dir_ / "missing.wav", r, err));
    EXPECT_NE(err.find("cannot be opened"), std::string::npos);
}

}  // namespace
