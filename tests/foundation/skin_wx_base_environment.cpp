// Starts the toolkit's non-GUI part (threads, event handling) for plain test
// programs: linked into a test, it runs before the first case and ends after
// the last.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include <memory>

namespace {

class WxBaseEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        initializer_ = std::make_unique<wxInitializer>();
        ASSERT_TRUE(initializer_->IsOk());
        delete wxLog::SetActiveTarget(new wxLogStderr);
    }
    void TearDown() override { initializer_.reset(); }

  private:
    std::unique_ptr<wxInitializer> initializer_;
};

const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new WxBaseEnvironment);

}  // namespace
