// The notice a player sees while the profile is not being saved: from a real profile store on
// a missing folder or on saves it cannot read, over the real menu, in either language.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>

#include "content/scenes.h"
#include "golden.h"
#include "platform/desktop/headless_gl.h"
#include "platform/gl/notice_layer.h"
#include "platform/gl/offscreen.h"
#include "platform/headless/doubles.h"
#include "platform/posix/profile_file.h"
#include "profile_store/profile_helpers.h"

namespace sky {
namespace {

// One size serves the runtime's screen, the notice's layout, the offscreen target and the pixels
// read back, so rows can be compared directly: the last is 959 and the bottom fifth begins at 768.
constexpr int width = 540, height = 960;

// Every saved file reads as a failing device.
class FailingDevice final : public FileOps {
public:
    // Fails the way POSIX read does, with -1 and the reason in errno; a return of 0 would mean the
    // end of an empty file instead.
    ssize_t read(int, void*, size_t) override {
        errno = EIO;
        return -1;
    }
};

// The menu on a file profile store, a first run in the chosen language.
struct Menu {
    HeadlessServices services;
    std::unique_ptr<FileProfileStore> prefs;
    std::unique_ptr<Runtime> rt;

    Menu(const std::string& folder, FileOps& ops, const char* language) {
        prefs = std::make_unique<FileProfileStore>(folder, services.log, ops);
        // The file store takes the place of the doubles' own profile in this view before the
        // runtime is built from it; the other services stay the doubles'.
        Services view = services.view();
        view.prefs = prefs.get();
        rt = std::make_unique<Runtime>(view, game_scenes());
        rt->screen_size = {width, height};
        EXPECT_TRUE(rt->load(0));
        rt->frame(0.02);
        // The first load ran on a profile without these keys, so the menu is loaded again below to
        // start with them in place.
        prefs->set_string("lunguage", language);
        prefs->set_int("lessons", 1);
        EXPECT_TRUE(rt->load(0));
        for (int i = 0; i < 3; ++i) rt->frame(0.02);
    }
    // The runtime was given a bare pointer to the store, so it goes first.
    ~Menu() { rt.reset(); }

    // The notice is built and checked in both cases and only the pointer handed to the renderer
    // differs, so any difference between the two pictures comes from the notice.
    Pixels draw(bool with_notice) {
        OffscreenTarget target(width, height);
        target.bind();
        std::optional<Notice> notice = notice_layer(*prefs, glm::vec2(width, height));
        EXPECT_TRUE(notice.has_value());
        Renderer renderer(services.log);
        renderer.render(rt->scene(), {width, height, nullptr, 0, rt->scene_loads(), nullptr,
                                      with_notice && notice ? &*notice : nullptr});
        Pixels px = read_pixels(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return px;
    }
};

struct SavingNotice : ::testing::Test {
    static inline std::unique_ptr<HeadlessGl> gl;
    static void SetUpTestSuite() {
        // The last argument 0 keeps a value the caller has already set. This comes before the
        // context is created, because Mesa reads the variable while starting up.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        gl = std::make_unique<HeadlessGl>();
    }
    static void TearDownTestSuite() { gl.reset(); }
    void SetUp() override {
        ASSERT_TRUE(gl->ok()) << "headless EGL did not start: " << gl->error();
    }
};

// Rows that differ between two pictures of one size.
std::pair<int, int> differing_rows(const Pixels& a, const Pixels& b) {
    // Stays {-1, -1} when the pictures are equal, which fails both row checks of the test below.
    int first = -1, last = -1;
    const size_t row = size_t(a.width) * 4;
    for (int y = 0; y < a.height; ++y)
        for (size_t i = 0; i < row; ++i)
            if (a.rgba[size_t(y) * row + i] != b.rgba[size_t(y) * row + i]) {
                if (first < 0) first = y;
                last = y;
                // One differing byte settles the row; this leaves only the inner loop.
                break;
            }
    return {first, last};
}

TEST_F(SavingNotice, a_failing_save_shows_along_the_bottom_and_hides_nothing_else) {
    test::TempDir dir;
    // Nothing creates this folder, so the store has nowhere to write.
    Menu m(dir.file("not/there"), FileOps::posix(), "usa");
    ASSERT_EQ(m.prefs->saving(), ProfileSaving::failing);
    Pixels with = m.draw(true), without = m.draw(false);
    auto [first, last] = differing_rows(with, without);
    EXPECT_EQ(last, height - 1) << "the notice sits on the bottom edge";
    EXPECT_GT(first, height * 4 / 5) << "the notice covers more than the bottom strip";
    expect_like_golden(with, "notice_saving_failing");
}

TEST_F(SavingNotice, saving_off_speaks_the_profiles_language) {
    test::TempDir dir;
    {
        // A working store leaves a real save behind and is gone before the failing device opens
        // the same folder.
        FileProfileStore s(dir.path, test::unread_log());
        s.set_string("lunguage", "rus");
        ASSERT_TRUE(s.flush());
    }
    FailingDevice device;
    Menu m(dir.path, device, "rus");
    ASSERT_EQ(m.prefs->saving(), ProfileSaving::off);
    expect_like_golden(m.draw(true), "notice_saving_off_rus");
}

TEST(SavingNoticeLayout, none_while_saving_works_and_within_every_screen) {
    MemoryProfileStore working;
    EXPECT_FALSE(notice_layer(working, {540, 960}).has_value());
    for (ProfileSaving state : {ProfileSaving::failing, ProfileSaving::off})
        for (bool russian : {false, true}) EXPECT_FALSE(saving_notice(state, russian).empty());

    test::TempDir dir;
    FileProfileStore failing(dir.file("not/there"), test::unread_log());
    // The store learns that it cannot save by trying: a value is set, and flush reports the
    // failure.
    failing.set_int("almaz", 1);
    EXPECT_FALSE(failing.flush());
    for (glm::vec2 screen : {glm::vec2(540, 960), glm::vec2(1280, 720), glm::vec2(320, 240)}) {
        std::optional<Notice> n = notice_layer(failing, screen);
        // Stops here when there is no notice, since the lines below dereference it.
        ASSERT_TRUE(n.has_value());
        EXPECT_GE(n->panel.min.x, 0) << screen.x;
        EXPECT_LE(n->panel.max.x, screen.x) << screen.x;
        EXPECT_EQ(n->panel.max.y, screen.y) << screen.x;
        EXPECT_GT(n->text_px, 0);
    }
}

}  // namespace
}  // namespace sky
