// The built-in Point templates and the provider's override folder.
#include "los/resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "los/template_file.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

class ResourcesTest : public testing::SandboxTest {
 protected:
  // Clears the override folder after each fixture test, so a folder set by one test does not
  // change what ResourceBytes returns in later tests.
  ~ResourcesTest() override { SetResourceOverrideDir({}); }
};

TEST(BuiltInTemplatesTest, AreWholeTemplatesWithTheirRecords) {
  // Each name is paired with whether it is an export template. Export templates must hold the
  // open-document, launch-program and output-file records, and import templates must hold none of
  // them.
  const std::pair<const char*, bool> templates[] = {
      {"IMP", false},           {"NEWIMP", false},      {"KAVRO2.IMP", false},
      {"KAVRO2NEW.IMP", false}, {"KAVRONET.EXP", true}, {"KAVRONET2.EXP", true},
  };
  for (const auto& [name, is_export] : templates) {
    SCOPED_TRACE(name);
    auto bytes = ResourceBytes(name);
    ASSERT_TRUE(bytes.has_value());
    auto items = WalkTemplate(*bytes);
    ASSERT_FALSE(items.empty());
    // A last item of kind kEnd shows the walk reached the end marker and the template is not cut
    // short.
    EXPECT_EQ(items.back().kind, TemplateItem::Kind::kEnd);
    std::set<uint16_t> ids;
    for (const auto& item : items) {
      if (item.kind == TemplateItem::Kind::kRecord) ids.insert(item.id);
    }
    EXPECT_TRUE(ids.count(kTemplateName) && ids.count(kTemplateSavedPath) &&
                ids.count(kTemplateOutputFormat));
    // A std::set count is 0 or 1, so "== 1" means the record is present.
    EXPECT_EQ(ids.count(kTemplateOpenDocument) == 1, is_export);
    EXPECT_EQ(ids.count(kTemplateLaunchProgram) == 1, is_export);
    EXPECT_EQ(ids.count(kTemplateOutputFile) == 1, is_export);
  }
  // After a Point upgrade the old version's export template must be told apart by its size.
  EXPECT_GT(ResourceBytes("KAVRONET2.EXP")->size(), ResourceBytes("KAVRONET.EXP")->size() + 1024);
  // Lookup ignores case, and a name with no resource gives nullopt instead of empty bytes.
  EXPECT_EQ(ResourceBytes("kavronet.exp"), ResourceBytes("KAVRONET.EXP"));
  EXPECT_EQ(ResourceBytes("NOSUCH"), std::nullopt);
}

TEST_F(ResourcesTest, OverrideFolderReplacesResourcesByName) {
  std::string built_in_imp = *ResourceBytes("IMP");
  // Both a file at the top of the override folder and one under its templates subfolder replace
  // the built-in resource of that name. IMP has no file there, so it still comes from the built-in
  // set.
  sandbox_.Write("provider/kavronet.exp", "provider export");
  sandbox_.Write("provider/templates/NEWIMP", "provider new import");
  SetResourceOverrideDir(sandbox_.Root() / "provider");
  EXPECT_EQ(ResourceBytes("KAVRONET.EXP"), "provider export");
  EXPECT_EQ(ResourceBytes("NEWIMP"), "provider new import");
  EXPECT_EQ(ResourceBytes("IMP"), built_in_imp);

  // The sample-templates note is absent while an override folder is set, and it returns once the
  // folder is cleared.
  EXPECT_EQ(SampleTemplatesNote(), std::nullopt);

  SetResourceOverrideDir({});
  EXPECT_NE(ResourceBytes("KAVRONET.EXP"), "provider export");
  ASSERT_TRUE(SampleTemplatesNote().has_value());
  EXPECT_THAT(*SampleTemplatesNote(), ::testing::HasSubstr("built-in sample templates"));
}

}  // namespace
}  // namespace tarnwick
