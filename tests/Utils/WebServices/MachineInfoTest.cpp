/*
 * Checks how facts about a Linux machine are read and turned into a host identity. The text
 * parsers are tested alone on literal strings; then MachineInfo reads a fake system root built in
 * a temporary folder, which makes its file-based facts predictable. DefaultHostInfo is built from
 * such a record and derives the device ids, the OS id and the version from it. Tests on the
 * running system check just that values are present, because they differ by machine.
 */
#include "Utils/WebServices/MachineInfo.h"
#include "Utils/WebServices/HostInfo.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
TEST(MachineInfoTest, OsReleaseGivesThePrettyNameOrNameAndVersion)
{
    struct Case
    {
        std::string text;
        std::string name;
    };
    // PRETTY_NAME wins when present. Otherwise NAME and VERSION_ID are joined by a space, so
    // Fedora and 39 give "Fedora 39", and a missing version leaves no trailing space. Either kind
    // of quote and a carriage return at the line end are dropped.
    const std::vector<Case> cases = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\r\nVERSION_ID=39\r\n", "Fedora 39"},
        {"NAME='Arch Linux'\n", "Arch Linux"},
        {"# nothing\nID=x\n", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebServices::ParseOsRelease(c.text), c.name) << c.text;
}

TEST(MachineInfoTest, KernelReleaseGivesMajorMinorAndBuild)
{
    struct Case
    {
        std::string release;
        uint64_t major, minor;
        std::string build;
    };
    const std::vector<Case> cases = {
        {"6.1.0-18-amd64", 6, 1, "0"},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, "153"},
        {"7.3", 7, 3, ""},
        {"10", 10, 0, ""},
        {"", 0, 0, ""},
        {"x.y", 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        uint64_t major = 0, minor = 0;
        std::string build;
        WebServices::ParseKernelRelease(c.release, major, minor, build);
        EXPECT_EQ(major, c.major) << c.release;
        EXPECT_EQ(minor, c.minor) << c.release;
        EXPECT_EQ(build, c.build) << c.release;
    }
}

TEST(MachineInfoTest, MachineNamesGiveTheArchitectureCodes)
{
    // 32-bit and 64-bit ARM share one code, so the word size cannot be told from it. An unlisted
    // name gives ArchitectureUnknown.
    EXPECT_EQ(WebServices::ArchitectureFromMachineName("x86_64"), ArchitectureX64);
    EXPECT_EQ(WebServices::ArchitectureFromMachineName("aarch64"), ArchitectureArm);
    EXPECT_EQ(WebServices::ArchitectureFromMachineName("armv7l"), ArchitectureArm);
    EXPECT_EQ(WebServices::ArchitectureFromMachineName("ia64"), ArchitectureIA64);
    EXPECT_EQ(WebServices::ArchitectureFromMachineName("i686"), ArchitectureX86);
    EXPECT_EQ(WebServices::ArchitectureFromMachineName("riscv64"), ArchitectureUnknown);
}

// The tabs carry the structure: no tab marks a vendor, one a device of that vendor, two a
// subsystem of that device. The subsystem line stands between two Intel devices so that finding
// 9bc5 requires passing over it.
const char* const PciIds = "# comment\n"
                           "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                           "\t73bf  Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]\n"
                           "8086  Intel Corporation\n"
                           "\t3e92  CoffeeLake-S GT2 [UHD Graphics 630]\n"
                           "\t\t1028 0869  Vostro 3470\n"
                           "\t9bc5  CometLake-S GT2 [UHD Graphics 630]\n"
                           "10de  NVIDIA Corporation\n";

TEST(MachineInfoTest, PciIdsNameTheVendorAndDevice)
{
    EXPECT_EQ(WebServices::PciDeviceName(PciIds, 0x8086, 0x9bc5),
              "Intel Corporation CometLake-S GT2 [UHD Graphics 630]");
    EXPECT_EQ(WebServices::PciDeviceName(PciIds, 0x1002, 0x73bf),
              "Advanced Micro Devices, Inc. [AMD/ATI] Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]");
    // A known vendor with an unlisted device still gives the vendor's name.
    EXPECT_EQ(WebServices::PciDeviceName(PciIds, 0x10de, 0x1234), "NVIDIA Corporation");
    // Device 3e92 exists under Intel, but a device counts only within its own vendor's block, so
    // an unknown vendor gives nothing.
    EXPECT_EQ(WebServices::PciDeviceName(PciIds, 0x1234, 0x3e92), "");
    EXPECT_EQ(WebServices::PciDeviceName("", 0x8086, 0x3e92), "");
}

// A system root with two display cards, a connector, a virtual card without PCI ids and the usual files.
class FakeSystemRoot : public testing::Test
{
protected:
    void SetUp() override
    {
        root.WriteFile("etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
        root.WriteFile("proc/meminfo", "MemTotal:       16303620 kB\nMemFree:         1000 kB\n");
        root.WriteFile("usr/share/misc/pci.ids", PciIds);
        // Created before card0 on purpose: the record must still list card0, the boot display,
        // first.
        AddCard("card1", "0x10de", "0x1234", "0xa1", "0", "nouveau");
        AddCard("card0", "0x8086", "0x3e92", "0x02", "1", "i915");
        // Only i915 gets a version file; the nouveau card is there to show the "Unknown" fallback.
        root.WriteFile("sys/module/i915/version", "1.6.0\n");
        root.WriteFile("sys/class/drm/card0-HDMI-A-1/status", "connected\n");
        root.WriteFile("sys/class/drm/card2/device/uevent", "DRIVER=vkms\n");
        // The length is passed explicitly because the content holds zero bytes, and a plain
        // literal would end at the first. In efivarfs four attribute bytes precede the value, so
        // the fifth byte is the state of secure boot.
        root.WriteFile("sys/firmware/efi/efivars/SecureBoot-8be4dfc1-93ca-11d2-aa0d-00e098032b8c",
                       std::string("\x06\0\0\0\x01", 5));
    }

    // Builds one card in the layout of sysfs, where each value is a small text file ending in a
    // newline that the reader must strip.
    void AddCard(const std::string& card, const std::string& vendor, const std::string& device,
                 const std::string& revision, const std::string& bootVga, const std::string& driver)
    {
        const std::string folder = "sys/class/drm/" + card + "/device/";
        root.WriteFile(folder + "vendor", vendor + "\n");
        root.WriteFile(folder + "device", device + "\n");
        root.WriteFile(folder + "revision", revision + "\n");
        root.WriteFile(folder + "boot_vga", bootVga + "\n");
        // The driver's name is stored nowhere as text: it is the last part of the folder that the
        // driver link points to. The folder is made first so that the link resolves.
        const std::string target = root.MakeDir("sys/bus/pci/drivers/" + driver);
        std::filesystem::create_symlink(target, root / (folder + "driver"));
    }

    ZovTest::TempDir root;
};

TEST_F(FakeSystemRoot, RecordHoldsTheFactsOfTheRoot)
{
    const MachineInfo machine(root.Path());
    EXPECT_EQ(machine.m_os_name, "Debian GNU/Linux 12 (bookworm)");
    // The meminfo figure is in units of 1024 bytes: 16303620 becomes 16694906880. That does not
    // fit in 32 bits, hence the ull suffix.
    EXPECT_EQ(machine.m_total_physical_memory, 16303620ull * 1024u);
    EXPECT_TRUE(machine.m_secure_boot);
    ASSERT_EQ(machine.m_display_devices.size(), 2u) << "connectors and cards without PCI ids are no adapters";

    const DisplayDeviceInfo& first = machine.m_display_devices[0];
    EXPECT_EQ(first.m_vendor_id, 0x8086u);
    EXPECT_EQ(first.m_device_id, 0x3e92u);
    EXPECT_EQ(first.m_revision_id, 0x02u);
    EXPECT_EQ(first.m_description, "Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]");
    EXPECT_EQ(first.m_provider, "i915");
    EXPECT_EQ(first.m_driver_version, "1.6.0");
    EXPECT_TRUE(first.m_primary);
    EXPECT_TRUE(first.m_hardware_adapter);

    const DisplayDeviceInfo& second = machine.m_display_devices[1];
    EXPECT_EQ(second.m_vendor_id, 0x10deu);
    EXPECT_EQ(second.m_revision_id, 0xa1u);
    // Device 0x1234 is not in the list, so the description is the vendor alone.
    EXPECT_EQ(second.m_description, "NVIDIA Corporation");
    EXPECT_EQ(second.m_driver_version, "Unknown");
    EXPECT_FALSE(second.m_primary);

    EXPECT_EQ(machine.m_product_version[0], 20u);
    EXPECT_EQ(machine.m_product_version[1], 1u);
    EXPECT_EQ(machine.m_product_version[2], 1585397060u);

    // The host identity copies the devices: device id in the high half, vendor id in the low one.
    DefaultHostInfo host(machine);
    ASSERT_EQ(host.GetDisplayDeviceCount(), 2u);
    // The expected value is 0x3e9200008086. The suffix makes the shift 64 bits wide; a plain int
    // could not be shifted by 32.
    EXPECT_EQ(host.GetDisplayDeviceId(0), (0x3e92ull << 32) + 0x8086u);
    EXPECT_EQ(*host.GetDisplayDriverVersion(1), "Unknown");
}

TEST(MachineInfoTest, EmptyRootLeavesEveryFileFactAtItsDefault)
{
    // Missing files must not make the constructor fail; each fact read from them keeps an empty,
    // zero or false default.
    ZovTest::TempDir empty;
    const MachineInfo machine(empty.Path());
    EXPECT_EQ(machine.m_os_name, "");
    EXPECT_EQ(machine.m_total_physical_memory, 0u);
    EXPECT_FALSE(machine.m_secure_boot);
    EXPECT_TRUE(machine.m_display_devices.empty());
    EXPECT_FALSE(machine.m_developer_mode);
}

TEST(MachineInfoTest, RunningSystemGivesKernelAndProcessorFacts)
{
    const MachineInfo machine;
    EXPECT_GT(machine.m_os_major, 0u);
    EXPECT_GT(machine.m_processor_count, 0u);
    EXPECT_GT(machine.m_total_physical_memory, 0u);
    EXPECT_FALSE(machine.m_locale.empty());
}

TEST(HostInfoTest, OsIdFromTheOsNameAndWordSize)
{
    struct Case
    {
        std::string name;
        int architecture;
        std::string id;
    };
    // Just ArchitectureX64 gives the suffix _64, so ARM ends up with _32. Windows 8.1 must not be
    // taken for Windows 8, although its name begins the same way. Other names, older Windows
    // included, give an empty id.
    const std::vector<Case> cases = {
        {"Windows 10", ArchitectureX64, "Windows10_64"},
        {"Windows 8.1", ArchitectureX64, "Windows8.1_64"},
        {"Windows 8", ArchitectureX86, "Windows8_32"},
        {"Windows 7", ArchitectureArm, "Windows7_32"},
        {"Windows Vista", ArchitectureX64, ""},
        {"Debian GNU/Linux 12 (bookworm)", ArchitectureX64, ""},
        {"", ArchitectureX64, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeOsId(c.name, c.architecture), c.id) << c.name;
}

TEST(HostInfoTest, VersionStartsAtTheDefaultAndCanBeReplaced)
{
    // A root that does not exist keeps this machine's files out of the record. The two fields set
    // next are the ones the OS id is made of, and they are filled before the host is built from
    // them.
    MachineInfo machine(std::string("/nonexistent-root"));
    machine.m_os_name = "Windows 10";
    machine.m_processor_architecture = ArchitectureX64;
    DefaultHostInfo host(machine);
    EXPECT_TRUE(host.IsReleaseBuild());
    EXPECT_EQ(host.GetMajorVersion(), 20);
    EXPECT_EQ(host.GetMinorVersion(), 1);
    EXPECT_EQ(host.GetBuildNumber(), 1585397060);
    EXPECT_EQ(host.GetExtraInfo(), 0);
    EXPECT_STREQ(host.GetOsId(), "Windows10_64");

    // The arguments are the release flag, major, minor and build; GetVersion must reflect all of
    // them at once.
    host.SetVersion(false, 21, 2, 5);
    EXPECT_FALSE(host.IsReleaseBuild());
    EXPECT_EQ(host.GetVersion()->major, 21);
    EXPECT_EQ(host.GetVersion()->minor, 2);
    EXPECT_EQ(host.GetVersion()->build, 5);
    // Restores the release flag along with the numbers, undoing the whole SetVersion call.
    host.SetDefaultVersion();
    EXPECT_TRUE(host.IsReleaseBuild());
    EXPECT_EQ(host.GetVersion()->build, 1585397060);

    // The factory hands over ownership, so the pointer goes straight into a unique_ptr. The id for
    // a system other than Windows must be an empty string and not null, which EXPECT_STREQ tells
    // apart.
    const std::unique_ptr<IHostInfo> made(HostInfoFactory());
    EXPECT_STREQ(made->GetOsId(), "") << "no Windows here";
}
} // namespace
