/*
 * Finds the name of a numeric GL enumerant by binary search in a constant table.
 */
#include "Utils/CaptureFileManager/compatibility/GLEnumName.h"

#include <algorithm>
#include <iterator>

namespace CaptureFilesStorage
{
namespace
{
struct EnumName
{
    uint32_t value;
    const char* name;
};

// Sorted by value.
constexpr EnumName kEnumNames[] = {
#include "GLEnumNames.inc"
};
} // namespace

const char* GLEnumName(uint32_t value)
{
    const auto* const end = std::end(kEnumNames);
    const auto* const found = std::lower_bound(std::begin(kEnumNames), end, value,
                                               [](const EnumName& row, uint32_t v) { return row.value < v; });
    // For a value between two rows the search stops at the larger one, so equality must be checked
    // before the name is returned.
    return found != end && found->value == value ? found->name : nullptr;
}
} // namespace CaptureFilesStorage
