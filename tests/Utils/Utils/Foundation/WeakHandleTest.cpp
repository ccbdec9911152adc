/*
 * Tests weak handles that link themselves to a target and turn null when it dies. The target logs
 * a hook call for each link made or cut, so the tests can check the order of linking as well as
 * the final pointers.
 */
#include "Utils/Utils/WeakHandle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
class Target final : public ZOV::EnableWeakHandleFromThis<ZOV::WeakHandle<Target>>
{
public:
    std::vector<std::string> m_hooks;

protected:
    void OnWeakHandleAdded() override { m_hooks.push_back("added"); }
    void OnWeakHandleRemoved() override { m_hooks.push_back("removed"); }
};

using Handle = ZOV::WeakHandle<Target>;
} // namespace

TEST(WeakHandle, EveryHandleIsNulledWhenItsTargetDies)
{
    auto target = std::make_unique<Target>();
    Handle a(target.get()), b(target.get()), c(target.get());
    b.Reset();
    EXPECT_EQ(a.Get(), target.get());
    // Three handles were linked and only b was unlinked, so the log holds three additions and one
    // removal.
    const std::vector<std::string> hooks = {"added", "added", "added", "removed"};
    EXPECT_EQ(target->m_hooks, hooks);
    target.reset(); // no hook runs here
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(c.Get(), nullptr);
    EXPECT_FALSE(static_cast<bool>(a));
}

TEST(WeakHandle, MoveLinksTheNewHandleBeforeUnlinkingTheOld)
{
    Target target;
    Handle source(&target);
    target.m_hooks.clear();
    Handle moved(std::move(source));
    EXPECT_EQ(source.Get(), nullptr);
    EXPECT_EQ(moved.Get(), &target);
    // Adding before removing means the target never passes through a moment without handles during
    // a move.
    EXPECT_EQ(target.m_hooks, (std::vector<std::string>{"added", "removed"}));

    Target other;
    Handle assigned(&other);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Get(), &target);
    EXPECT_EQ(moved.Get(), nullptr);
    // Assignment first has to let go of the old target, which is left with no handles.
    EXPECT_EQ(other.m_hooks, (std::vector<std::string>{"added", "removed"}));
    EXPECT_FALSE(other.HasWeakHandles());

    // Self-move must keep the link and not null the handle as a moved-from source.
    assigned = std::move(assigned);
    EXPECT_EQ(assigned.Get(), &target);
}

TEST(WeakHandle, AttachRepointsAndNullUnsets)
{
    Target first, second;
    Handle handle;
    EXPECT_EQ(handle.Get(), nullptr);
    handle.Attach(&first);
    handle.Attach(&second);
    EXPECT_FALSE(first.HasWeakHandles());
    EXPECT_EQ(handle.Get(), &second);
    handle.Attach(nullptr);
    EXPECT_FALSE(second.HasWeakHandles());
    EXPECT_EQ(first.m_hooks, (std::vector<std::string>{"added", "removed"}));
}

TEST(WeakHandle, HandlesInAGrowingVectorStayLinked)
{
    Target target;
    std::vector<Handle> handles;
    for (int i = 0; i < 100; ++i)
        handles.emplace_back(&target); // reallocation moves linked handles
    // Erasing 50 of the 100 handles move-assigns the last 40 onto earlier slots, so handles that
    // are already linked get relinked in place.
    handles.erase(handles.begin() + 10, handles.begin() + 60);
    for (const Handle& handle : handles)
        EXPECT_EQ(handle.Get(), &target);
    handles.clear();
    // A single handle whose link was lost in a move would still be registered here.
    EXPECT_FALSE(target.HasWeakHandles());
}
