/*
 * Runs the built demo as a child process and judges it by its exit code, the first line that it
 * prints and the pictures that it leaves in a temporary folder named after the renderer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "sample/VistrelLibrary.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
    std::ostringstream contents;
    contents << std::ifstream(file, std::ios::binary).rdbuf();
    return contents.str();
}

// The demo ends with a failure when Vistrel refuses any of its commands.
void ExpectDemoPlays(const std::string& arguments, const std::string& renderer) {
    const fs::path out = fs::temp_directory_path() / renderer;
    const fs::path printed = fs::temp_directory_path() / "printed.txt";
    const fs::path demo = sample::VistrelLibrary::BuildFolder() / "bin" / "demo.exe";
    std::ostringstream command;
    // The word call comes first because cmd strips the outer quotes of a command that starts with
    // a quote and has more than two of them.
    command << "call \"" << demo.string() << "\" " << arguments << " --out \"" << out.string() << "\" >\""
            << printed.string() << '"';
    ASSERT_EQ(std::system(command.str().c_str()), 0);
    EXPECT_TRUE(Contents(printed).starts_with("renderer: " + renderer + "\r\n")) << Contents(printed);

    // An empty screen packs into a few kilobytes.
    std::set<std::string> pictures;
    for (const fs::directory_entry& picture : fs::directory_iterator(out)) {
        EXPECT_GT(picture.file_size(), 100'000u) << picture.path();
        pictures.insert(Contents(picture.path()));
    }
    // Pictures with the same bytes count once, so saving one frame four times would not do.
    EXPECT_EQ(pictures.size(), 4u);
}

TEST(Demo, PlaysOnDirect3D11ByDefault) {
    ExpectDemoPlays("", "d3d11");
}

TEST(Demo, PlaysOnTheRendererAskedFor) {
    ExpectDemoPlays("--renderer gdi", "gdi");
    ExpectDemoPlays("--renderer d3d9", "d3d9");
}

}  // namespace
