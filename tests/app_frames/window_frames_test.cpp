// The frames inside the real main window: the tree shows them, the channel Apply writes the shown
// channel and its sensor nodes follow, a sensor node shows its sensor.
#include "app/frames_channel.h"
#include "app/frames_install.h"
#include "app/frames_sensor.h"
#include "app/frames_system.h"
#include "app/mainform.h"
#include "tests/app_frames/frames_test_support.h"

namespace {

class WindowFramesTest : public framestest::FrameTest {};

fw::TTreeNode* Child(fw::TTreeNode* parent, const std::string& text) {
    for (fw::TTreeNode* n = parent->getFirstChild(); n != nullptr; n = n->getNextSibling())
        if (n->Text() == text) return n;
    return nullptr;
}

TEST_F(WindowFramesTest, ChannelApplyThroughTheWindow) {
    app::InstallFrameFactories();
    app::ConfFileName = Path("none.dat");
    auto* form = new app::TForm1(host_, Path("qorvel.ini"));
    form->FormShow(form);
    app::TChannelTree& tree = form->ChannelTree();
    tree.AddChannel();
    auto* root = form->TreeView1->Items()->GetFirstNode();
    ASSERT_NE(root, nullptr);
    fw::TTreeNode* channel = Child(root, "Канал 1");
    ASSERT_NE(channel, nullptr);
    form->TreeView1->SetSelected(channel);
    tree.NodeClicked();
    auto* ppp = dynamic_cast<app::TFramePPP*>(form->CurrentFrame());
    ASSERT_NE(ppp, nullptr);
    ppp->Edit2->SetText("2");
    ppp->Edit3->SetText("0");
    // The window's own "Применить" button applies the shown frame and rebuilds the channel's subtree.
    form->BitBtn1->Click();
    EXPECT_EQ(app::Channels[0].ChannelType, app::ctPPP);
    fw::TTreeNode* heading = Child(channel, "Датчики температуры");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(Child(channel, "Датчики плотности"), nullptr);  // only for counts above 0
    fw::TTreeNode* dt2 = Child(heading, "ДТ2");
    ASSERT_NE(dt2, nullptr);
    form->TreeView1->SetSelected(dt2);
    tree.NodeClicked();
    auto* dt = dynamic_cast<app::TFrameDT*>(form->CurrentFrame());
    ASSERT_NE(dt, nullptr);
    EXPECT_EQ(dt->C.Sensor->Caption(), "2");
    EXPECT_EQ(dt->Edit1->Text(), "18.34");

    form->TreeView1->SetSelected(root);
    tree.NodeClicked();
    EXPECT_NE(dynamic_cast<app::TFrameSyst*>(form->CurrentFrame()), nullptr);
    delete form;
}

}  // namespace
