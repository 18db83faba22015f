/*
 * Checks who owns what in the GLib helpers, using real GLib objects. The tests let holders, owners
 * and instances go in a chosen order, then look at reference counts, at flags set on release and
 * at how often a handler ran. A `GTask` plays the asynchronous call, and the test turns the
 * default main context by hand to deliver its answer.
 */
#include "backends/gtk/GLibKit.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>

namespace vyr::gtk {
namespace {

// Whether an object is still there, without holding it.
struct Finalized {
  // GLib keeps the address of `gone`, so a watcher must stay where it was made and outlive the
  // object.
  explicit Finalized(gpointer object) { g_object_weak_ref(G_OBJECT(object), +[](gpointer data, GObject*) { *static_cast<bool*>(data) = true; }, &gone); }
  bool gone = false;
};

TEST(GLibKitTest, AnAdoptedReferenceIsTheHoldersOnlyOneFloatingOrNot) {
  // Both types start with a count of 1, but only the first is floating. Sinking the second as well
  // would leave it at 2.
  for (GType type : {G_TYPE_INITIALLY_UNOWNED, G_TYPE_OBJECT}) {
    gpointer object = g_object_new(type, nullptr);
    Finalized watch(object);
    auto held = Ref<GObject>::adopt(G_OBJECT(object));
    EXPECT_FALSE(g_object_is_floating(object)) << g_type_name(type);
    EXPECT_EQ(G_OBJECT(object)->ref_count, 1u) << g_type_name(type);
    {
      auto copy = held;
      EXPECT_EQ(G_OBJECT(object)->ref_count, 2u);
    }
    held.reset();
    EXPECT_TRUE(watch.gone) << g_type_name(type) << ": the last holder lets go of it";
  }
}

TEST(GLibKitTest, ASharedObjectStaysWithItsOtherOwner) {
  GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  Finalized watch(object);
  {
    auto shared = Ref<GObject>::share(object);
    auto moved = std::move(shared);
    // Sharing took the count from 1 to 2 and the move left it there; the end of the scope brings
    // it back to 1.
    EXPECT_EQ(object->ref_count, 2u);
  }
  EXPECT_FALSE(watch.gone);
  g_object_unref(object);
  EXPECT_TRUE(watch.gone);
}

TEST(GLibKitTest, AFloatingVariantIsSunkOnceAndFreedWithItsLastHolder) {
  bool freed = false;
  // Six bytes for five letters: a serialized string includes its terminating zero. The free
  // function shows when the variant lets go of its data.
  GBytes* bytes = g_bytes_new_with_free_func("seven", 6, +[](gpointer data) { *static_cast<bool*>(data) = true; }, &freed);
  GVariant* value = g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, TRUE);
  // The variant holds its own reference to the bytes, so from here on `freed` depends on the
  // variant alone.
  g_bytes_unref(bytes);
  ASSERT_TRUE(g_variant_is_floating(value));
  auto held = Ref<GVariant>::adopt(value);
  EXPECT_FALSE(g_variant_is_floating(value));
  auto kept = Ref<GVariant>::share(held.get());
  held.reset();
  EXPECT_FALSE(freed) << "another holder keeps it";
  EXPECT_STREQ(g_variant_get_string(kept.get(), nullptr), "seven");
  kept.reset();
  EXPECT_TRUE(freed);
}

TEST(GLibKitTest, ASignalReachesItsOwnerOnlyWhileTheOwnerIsThere) {
  GSimpleAction* action = g_simple_action_new("act", nullptr);
  int heard = 0;
  auto owners = std::make_unique<SignalScope>();  // as a member of its owner
  owners->connect<void(GSimpleAction*, GVariant*)>(action, "activate", [&heard](GSimpleAction*, GVariant*) { ++heard; });
  g_action_activate(G_ACTION(action), nullptr);
  EXPECT_EQ(heard, 1);
  owners.reset();
  g_action_activate(G_ACTION(action), nullptr);
  EXPECT_EQ(heard, 1) << "the handler ran for an owner that is gone";
  // The scope held only a weak reference, so the action is still the test's to release.
  g_object_unref(action);
}

TEST(GLibKitTest, AnInstanceThatGoesFirstTakesItsHandlersAlong) {
  auto state = std::make_shared<int>(0);
  SignalScope signals;
  GSimpleAction* action = g_simple_action_new("act", nullptr);
  signals.connect<void(GSimpleAction*, GVariant*)>(action, "activate", [state](GSimpleAction*, GVariant*) { ++*state; });
  // One count is the test's, the other the copy captured by the handler.
  EXPECT_EQ(state.use_count(), 2);
  g_object_unref(action);
  EXPECT_EQ(state.use_count(), 1) << "the handler is freed with its instance";
  signals.disconnectAll();  // cuts nothing, touches nothing that went
}

// Ends a task on the next turn of the default main context, as GIO's calls do.
void callAsync(AsyncReply reply) {
  GTask* task = g_task_new(nullptr, nullptr, reply.callback, reply.data);
  g_task_return_boolean(task, TRUE);
  // The pending return keeps the task alive until its callback has run.
  g_object_unref(task);
}

TEST(GLibKitTest, AnAnswerForAnOwnerThatWentRunsNothing) {
  auto kept = std::make_shared<int>(0);
  std::weak_ptr<int> what = kept;
  auto owner = std::make_shared<int>(0);
  int answered = 0;
  auto done = [kept, &answered](int& self, GObject*, GAsyncResult* result) {
    answered += g_task_propagate_boolean(G_TASK(result), nullptr) ? 1 : 0;
    ++self;
  };
  // Leaves the captures of `done` as the only holders of the value that `what` watches.
  kept.reset();

  callAsync(whileAlive(std::weak_ptr<int>(owner), done));
  // Does not block: it ends as soon as nothing is ready to run.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(*owner, 1);

  // Moved this time, not copied, so the reply's data is the last holder and `what` can expire once
  // the callback frees it.
  callAsync(whileAlive(std::weak_ptr<int>(owner), std::move(done)));
  owner.reset();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(answered, 1) << "the callback ran for a gone owner";
  EXPECT_TRUE(what.expired()) << "what the callback held is freed";
}

}  // namespace
}  // namespace vyr::gtk
