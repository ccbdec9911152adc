/*
 * Feeds short report texts to SystemInfoText and checks its return value and the fields it leaves
 * in FileStats. The cases sit in one table, and a single loop gives each of them a fresh FileStats
 * with the same preset values. An expectation starts from those same values and names just what
 * the report should change, so an untouched Expected means that the report had no effect. The
 * table covers how GPU entries are collected and chosen, which rule takes a line, and what remains
 * after a number that can't be read.
 */
#include "Utils/CaptureFileManager/src/SystemInfoText.h"

#include <gtest/gtest.h>

using CaptureFilesStorage::FileStats;
using CaptureFilesStorage::SystemInfoText;

namespace
{
// The defaults must match PresetStats: a case that doesn't mention a field expects the preset to
// survive in it.
struct Expected
{
    std::string device = "Not available";
    std::string gpu = "Not available";
    std::string api = "DirectX 11";
    int32_t width = 0;
    int32_t height = 0;
    bool result = true;
};

// What the Direct3D parser has set before it hands over the report.
FileStats PresetStats()
{
    // Width and height are not set here, so the zeros in Expected rely on the values that
    // FileStats starts with.
    FileStats stats;
    stats.device = "Not available";
    stats.gpu = "Not available";
    stats.api = "DirectX 11";
    return stats;
}

// A plain function pointer is enough because the lambdas in the table capture nothing; one with
// captures would not convert to it.
Expected With(void (*change)(Expected&))
{
    Expected expected;
    change(expected);
    return expected;
}

// Entry 0 is Adapter A and entry 1 is Adapter B. The closing line end lets a case append its next
// line directly.
const std::string kTwoAdapters = "GPU Information\nDevice: Adapter A\nGPU Information\nDevice: Adapter B\n";
} // namespace

TEST(SystemInfoTextTest, FillsTheFieldsByTheRulesInTheirOrder)
{
    // Driver numbers count entries from 0: 1 picks Adapter B, while 5 and -3 match no entry and
    // leave the joined list. A number must also fit a signed 32-bit integer: 2147483648 is one too
    // large and fails, -2147483648 just fits.
    const struct
    {
        const char* name;
        std::string report;
        Expected expected;
    } cases[] = {
        {"two GPU entries are joined", kTwoAdapters,
         With([](Expected& e) { e.gpu = "Adapter A/Adapter B"; })},
        {"driver number picks an entry", kTwoAdapters + "Active driver number: 1\n",
         With([](Expected& e) { e.gpu = "Adapter B"; })},
        {"driver number beyond the list", kTwoAdapters + "Active driver number: 5\n",
         With([](Expected& e) { e.gpu = "Adapter A/Adapter B"; })},
        {"negative driver number", kTwoAdapters + "Active driver number: -3\n",
         With([](Expected& e) { e.gpu = "Adapter A/Adapter B"; })},
        {"blanks and a sign before the number", kTwoAdapters + "Active driver number:  +0\n",
         With([](Expected& e) { e.gpu = "Adapter A"; })},
        {"active device wins over all",
         "Active graphics device: Adapter C\n" + kTwoAdapters + "Active driver number: 0\n",
         With([](Expected& e) { e.gpu = "Adapter C"; })},
        {"one entry alone", "GPU Information\nDevice: Solo\n", With([](Expected& e) { e.gpu = "Solo"; })},
        {"resolution", "Swap chain 0 resolution: 1920x1080\n",
         With(
             [](Expected& e)
             {
                 e.width = 1920;
                 e.height = 1080;
             })},
        {"resolution without x", "Swap chain 0 resolution: 1920\n",
         With(
             [](Expected& e)
             {
                 // With no x to split at, the one number is expected for both sides.
                 e.width = 1920;
                 e.height = 1920;
             })},
        {"OGL version cuts the api and extends the entry",
         "GPU Information\nDevice: Adapter\n\tOGL version: 4.6.0 Vendor 123.4\n",
         With(
             [](Expected& e)
             {
                 // The api keeps the text up to the first blank, while the entry takes the whole
                 // version text in parentheses.
                 e.api = "4.6.0";
                 e.gpu = "Adapter (4.6.0 Vendor 123.4)";
             })},
        {"context version", "\tContext version: 3.2 Core Profile\n",
         With([](Expected& e) { e.api = "3.2"; })},
        {"a version without a dot stays whole", "\tContext version: ES three\n",
         With([](Expected& e) { e.api = "ES three"; })},
        {"product id", "GPU Information\nDevice: Adapter\nProductId: 1A2B\n",
         With([](Expected& e) { e.gpu = "Adapter (0x1A2B)"; })},
        {"renderer with and without the blank",
         "GPU Information\n\tRenderer: R1\nGPU Information\n\tRenderer:R2\n",
         With([](Expected& e) { e.gpu = "R1/R2"; })},
        {"Driver at the start opens an entry", "Driver Version: 1\nDevice: X\nDriver Version: 2\nDevice: Y\n",
         With([](Expected& e) { e.gpu = "X/Y"; })},
        {"Driver later in the line does not",
         "Driver Version: 1\nDevice: X\nThe Driver Version: 2\nDevice: Y\n",
         With([](Expected& e) { e.gpu = "Y"; })},
        {"the last device line wins", "Machine name: PC1\n\tName: Tablet\n",
         With([](Expected& e) { e.device = "Tablet"; })},
        {"product model", "Machine name: PC1\n\tProduct Model: Model 7\n",
         With([](Expected& e) { e.device = "Model 7"; })},
        // The first matching rule decides: a machine-name line is never a device line.
        {"first rule wins", "GPU Information\nMachine name: Device: X\n",
         With(
             [](Expected& e)
             {
                 // The machine-name rule takes the rest of the line as it stands. The opened entry
                 // thus never gets a name, and its empty text replaces the preset gpu.
                 e.device = "Device: X";
                 e.gpu = "";
             })},
        // Lines about a GPU before the first entry have nowhere to go.
        {"GPU lines before any entry", "Device: Early\nProductId: 12\n\tOGL version: 2.1 Old\n",
         With([](Expected& e) { e.api = "2.1"; })},
        {"CR LF line ends",
         "GPU Information\r\nDevice: Adapter A\r\nGPU Information\r\nDevice: Adapter B\r\n",
         With([](Expected& e) { e.gpu = "Adapter A/Adapter B"; })},
        {"no labels at all", "hello\n\n\r\nworld", Expected()},
        {"empty report", "", Expected()},
        {"last line without a line end", "Machine name: PC9", With([](Expected& e) { e.device = "PC9"; })},
        // An unreadable number ends the parse; what earlier lines set stays.
        {"driver number without digits",
         "Machine name: PC1\n" + kTwoAdapters + "Active driver number: none\n",
         With(
             [](Expected& e)
             {
                 // The gpu stays at its preset although two entries were read before the bad
                 // number: entries reach the field after the last line, whereas the device is
                 // stored at once.
                 e.device = "PC1";
                 e.result = false;
             })},
        {"driver number out of range", "Active driver number: 2147483648\n",
         With([](Expected& e) { e.result = false; })},
        {"resolution without height digits", "Swap chain 0 resolution: 1920x\n",
         With([](Expected& e) { e.result = false; })},
        {"lowest driver number is readable", "Active driver number: -2147483648\n", Expected()},
    };
    for (const auto& c : cases)
    {
        FileStats stats = PresetStats();
        EXPECT_EQ(SystemInfoText(stats, c.report), c.expected.result) << c.name;
        EXPECT_EQ(stats.device, c.expected.device) << c.name;
        EXPECT_EQ(stats.gpu, c.expected.gpu) << c.name;
        EXPECT_EQ(stats.api, c.expected.api) << c.name;
        EXPECT_EQ(stats.width, c.expected.width) << c.name;
        EXPECT_EQ(stats.height, c.expected.height) << c.name;
        // The report fills single fields; its text is not kept in systemInfo by this call.
        EXPECT_TRUE(stats.systemInfo.empty()) << c.name;
    }
}
