/*
 * Feeds argument lists to ParseRenderOptions and checks the command it returns and the options it
 * fills in. Arguments are read from left to right, and a bad value or a request for help or the
 * version settles the outcome before later ones are judged. Rules that join several options, such
 * as a frame range within its frame count, need the whole list first. An accepted list replaces
 * what the options held, while a refused one leaves the caller's output as it was and gives a
 * message that names the trouble. The usage text and the test for PNG names are checked too.
 */
#include "render/render_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file_io.h"
#include "types/fractal_types.h"

namespace {

TEST(render_options, defaults_and_every_option) {
  RenderOptions o;
  ASSERT_EQ(ParseRenderOptions({L"out.bmp"}, &o).command, RenderCommand::kRender);
  EXPECT_EQ(o.typeId, 5);
  EXPECT_TRUE(o.typeName.empty());
  EXPECT_EQ(o.width, 240);
  EXPECT_EQ(o.height, 268);
  EXPECT_FALSE(o.params.has_value());
  EXPECT_EQ(o.points, 1000000u);
  EXPECT_FALSE(o.seed.has_value());
  EXPECT_FALSE(o.quiet);
  EXPECT_TRUE(o.sync);
  EXPECT_EQ(o.threads, 0);  // one per processor
  EXPECT_EQ(o.output, L"out.bmp");

  // The same o is parsed into again, with values that all differ from the defaults, so a field
  // that was not written would show.
  ASSERT_EQ(ParseRenderOptions({L"--type", L"JULIA", L"--size=1024x768", L"--params", L"1,2",
                                L"--points", L"4294967295", L"--seed", L"0", L"--palette", L"p.pal",
                                L"--threads", L"256", L"--quiet", L"--no-sync", L"x.bmp"},
                               &o)
                .command,
            RenderCommand::kRender);
  EXPECT_EQ(o.typeName, L"JULIA");
  EXPECT_EQ(o.width, 1024);
  EXPECT_EQ(o.height, 768);
  EXPECT_EQ(o.params.value_or(L""), L"1,2");
  // 4294967295 is the largest 32-bit value, 2^32 - 1; one more is refused among the bad arguments
  // below.
  EXPECT_EQ(o.points, 4294967295u);
  // The fallback of 7 tells a seed that is missing from a given seed of 0.
  EXPECT_EQ(o.seed.value_or(7), 0u);
  EXPECT_EQ(o.palettePath, L"p.pal");
  EXPECT_TRUE(o.quiet);
  EXPECT_FALSE(o.sync);
  EXPECT_EQ(o.threads, 256);
  EXPECT_EQ(o.output, L"x.bmp");

  ASSERT_EQ(
      ParseRenderOptions({L"--type", L"9", L"--from", L"in.bmp", L"--", L"--odd.bmp"}, &o).command,
      RenderCommand::kRender);
  // A number goes to typeId, while a name such as JULIA goes to typeName.
  EXPECT_EQ(o.typeId, 9);
  EXPECT_EQ(o.fromPath, L"in.bmp");
  EXPECT_EQ(o.output, L"--odd.bmp");
  EXPECT_EQ(ParseRenderOptions({L"--size", L"bad", L"--help"}, &o).command,
            RenderCommand::kBadArguments);
  // Nothing after --help is judged, so the bad size that counts above does no harm here.
  EXPECT_EQ(ParseRenderOptions({L"--help", L"--size", L"bad"}, &o).command, RenderCommand::kHelp);
  EXPECT_EQ(ParseRenderOptions({L"--version", L"--size", L"bad"}, &o).command,
            RenderCommand::kVersion);
}

TEST(render_options, zoom_sequence_and_frame_range) {
  RenderOptions o;
  ASSERT_EQ(ParseRenderOptions(
                {L"--zoom-to", L"1,2,3,4", L"--frames", L"50", L"--progress", L"z.png"}, &o)
                .command,
            RenderCommand::kRender);
  EXPECT_EQ(o.zoomTo.value_or(L""), L"1,2,3,4");
  EXPECT_EQ(o.frames, 50u);
  EXPECT_EQ(o.firstFrame, 1u);
  EXPECT_EQ(o.lastFrame, 50u);
  EXPECT_TRUE(o.progress);
  // The range comes before the frame count it is checked against, so that check has to wait until
  // the whole list is read. 50-50 is a run of one frame, since both ends count.
  ASSERT_EQ(
      ParseRenderOptions({L"--frame-range", L"50-50", L"--zoom-to=t", L"--frames=50", L"z.png"}, &o)
          .command,
      RenderCommand::kRender);
  EXPECT_EQ(o.firstFrame, 50u);
  EXPECT_EQ(o.lastFrame, 50u);
}

TEST(render_options, short_forms_and_standard_output) {
  RenderOptions o;
  EXPECT_EQ(ParseRenderOptions({L"-h"}, &o).command, RenderCommand::kHelp);
  EXPECT_EQ(ParseRenderOptions({L"--size", L"bad", L"-V"}, &o).command,
            RenderCommand::kBadArguments);
  // a.jpg alone would be refused for its ending, but -V has settled the outcome by then.
  EXPECT_EQ(ParseRenderOptions({L"-V", L"a.jpg"}, &o).command, RenderCommand::kVersion);
  // After "--" a leading dash is a name again.
  ASSERT_EQ(ParseRenderOptions({L"--", L"-h.png"}, &o).command, RenderCommand::kRender);
  EXPECT_EQ(o.output, L"-h.png");

  const struct {
    std::vector<std::wstring> args;
    bool png;
  } cases[] = {{{L"-"}, true},
               {{L"--format", L"bmp", L"-"}, false},
               {{L"--format=png", L"-"}, true},
               {{L"x.BMP"}, false},
               {{L"x.Png"}, true}};
  // The cases share o, so a format must not linger: --format=png left over from the third would
  // spoil x.BMP in the fourth.
  for (const auto& c : cases) {
    ASSERT_EQ(ParseRenderOptions(c.args, &o).command, RenderCommand::kRender)
        << ToUtf8(c.args.back());
    EXPECT_EQ(WritesPng(o), c.png) << ToUtf8(c.args.back());
  }
}

// The usage's type numbers come from the table, and it names every exit status.
TEST(render_options, usage_numbers_the_types_from_the_table_and_names_the_signal_status) {
  const std::string usage = RenderUsage();
  // The closing space keeps the number whole: with nine types, "1-9" alone would also be found in
  // "1-90".
  const std::string ids = "type number 1-" + std::to_string(AllFractalTypes().size()) + " ";
  EXPECT_NE(usage.find(ids), std::string::npos) << usage;
  EXPECT_EQ(usage.find('{'), std::string::npos) << "a mark left in the usage";
  EXPECT_NE(usage.find("128 + N stopped by signal N"), std::string::npos);
}

TEST(render_options, png_names_in_any_case) {
  // Only the last ending counts, and it needs its dot: a.png.bmp is no PNG, nor are apng and png,
  // while a bare .png is one.
  const struct {
    const wchar_t* path;
    bool png;
  } cases[] = {{L"a.png", true},  {L"A.PNG", true}, {L"dir.png/x.PnG", true}, {L".png", true},
               {L"a.bmp", false}, {L"apng", false}, {L"a.png.bmp", false},    {L"png", false}};
  for (const auto& c : cases) EXPECT_EQ(IsPngPath(c.path), c.png) << ToUtf8(c.path);
}

struct BadArguments {
  std::vector<std::wstring> args;
  const char* named;  // what the message must quote
};

// Several cases sit just past a limit: 257 threads where 256 are taken, type 10 of nine, frame 10
// of 9. Others pair options that clash, or leave out one that another needs. The named text is
// looked for inside the message, so it need not be the whole of it.
std::vector<BadArguments> BadArgumentCases() {
  return {
      {{}, "OUTPUT"},
      {{L"a.bmp", L"b.bmp"}, "b.bmp"},
      {{L"--colour", L"red", L"a.bmp"}, "--colour"},
      {{L"a.bmp", L"--size"}, "--size"},
      {{L"--type", L"0", L"a.bmp"}, "--type '0'"},
      {{L"--type", L"10", L"a.bmp"}, "--type '10'"},
      {{L"--type", L"5x", L"a.bmp"}, "--type '5x'"},
      {{L"--type=", L"a.bmp"}, "--type"},
      {{L"--size", L"240", L"a.bmp"}, "--size '240'"},
      {{L"--size", L"0x10", L"a.bmp"}, "--size '0x10'"},
      {{L"--size", L"-5x10", L"a.bmp"}, "--size '-5x10'"},
      {{L"--size", L"32769x1", L"a.bmp"}, "--size '32769x1'"},
      {{L"--size", L"32768x32768", L"a.bmp"}, "--size '32768x32768'"},  // too many pixels
      {{L"--size", L"4294967536x268", L"a.bmp"}, "--size"},             // 240 after wrapping
      {{L"--points", L"0", L"a.bmp"}, "--points '0'"},
      {{L"--points", L"4294967296", L"a.bmp"}, "--points '4294967296'"},
      {{L"--seed", L"-1", L"a.bmp"}, "--seed '-1'"},
      {{L"--seed", L" 1", L"a.bmp"}, "--seed ' 1'"},
      {{L"--palette", L"", L"a.bmp"}, "--palette"},
      {{L"--threads", L"0", L"a.bmp"}, "--threads '0'"},
      {{L"--threads", L"257", L"a.bmp"}, "--threads '257'"},
      {{L"--params", L"1", L"--from", L"f.bmp", L"a.bmp"}, "--params and --from"},
      {{L"--quiet", L"--progress", L"a.bmp"}, "--quiet and --progress"},
      {{L"--zoom-to", L"1,2,3,4", L"a.png"}, "--zoom-to and --frames"},
      {{L"--frames", L"10", L"a.png"}, "--zoom-to and --frames"},
      {{L"--frames", L"1", L"--zoom-to", L"t", L"a.png"}, "--frames '1'"},
      {{L"--frames", L"1000000", L"--zoom-to", L"t", L"a.png"}, "--frames '1000000'"},
      {{L"--frame-range", L"1-2", L"a.png"}, "--frame-range needs"},
      {{L"--frames=9", L"--zoom-to=t", L"--frame-range=3-10", L"a.png"}, "beyond the 9 frames"},
      {{L"--frames=9", L"--zoom-to=t", L"--frame-range=0-2", L"a.png"}, "--frame-range '0-2'"},
      {{L"--frames=9", L"--zoom-to=t", L"--frame-range=5-4", L"a.png"}, "--frame-range '5-4'"},
      {{L"--frames=9", L"--zoom-to=t", L"--frame-range=5", L"a.png"}, "--frame-range '5'"},
      {{L"--keep-iterations", L"a.png"}, "--keep-iterations needs --zoom-to"},
      {{L"--smooth", L"a.bmp"}, "--smooth is for PNG output"},
      {{L"--supersample", L"2", L"a.BMP"}, "--supersample is for PNG output"},
      {{L"--format", L"bmp", L"--smooth", L"-"}, "--smooth is for PNG output"},
      {{L"--supersample", L"17", L"a.png"}, "--supersample '17'"},
      {{L"--supersample", L"0", L"a.png"}, "--supersample '0'"},
      {{L"-x", L"a.png"}, "unknown option -x"},
      {{L"-hV", L"a.png"}, "unknown option -hV"},
      {{L"a.jpg"}, "OUTPUT 'a.jpg': the name must end in .bmp or .png"},
      {{L"a"}, "OUTPUT 'a'"},
      {{L"a.png.gz"}, "OUTPUT 'a.png.gz'"},
      {{L"--format", L"gif", L"-"}, "--format 'gif'"},
      {{L"--format", L"bmp", L"a.png"}, "--format is for OUTPUT -"},
      {{L"--type", L"0", L"a.bmp"}, "Hopalong, Quadruptwo, Threeply, Chip, Mandelbrot, Julia"},
  };
}

TEST(render_options, bad_arguments_are_named) {
  for (const BadArguments& c : BadArgumentCases()) {
    RenderOptions o;
    // A mark that no case contains, so a write to the output by a refused list is seen.
    o.output = L"untouched";
    const RenderParse parse = ParseRenderOptions(c.args, &o);
    EXPECT_EQ(parse.command, RenderCommand::kBadArguments) << c.named;
    EXPECT_NE(parse.message.find(c.named), std::string::npos) << parse.message;
    EXPECT_EQ(o.output, L"untouched");
  }
}

}  // namespace
