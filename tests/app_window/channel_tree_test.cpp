// The channel tree commands on an in-memory tree: one scripted session with a tree dump after each
// step, then the decided behaviours one by one.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/channel_tree.h"
#include "tests/app_window/window_test_support.h"

namespace {

using app::TFrameKind;
using wintest::MemoryTree;
using wintest::RecordingHost;

// A record with a number (0: an empty slot), a type and sensor counts.
app::TChannelRec Rec(int number, int type, int dt = 0, int dp = 0, int dd = 0, int dzo = 0) {
    // The braces zero all fields, so whatever is not set below, the PPP block and sensor arrays
    // included, stays 0.
    app::TChannelRec r{};
    r.Number = number;
    // Number 3 gives Index 2; an empty slot keeps 0 instead of -1.
    r.Index = number > 0 ? number - 1 : 0;
    r.ChannelType = type;
    r.DTCount = dt;
    r.DPCount = dp;
    r.DDCount = dd;
    r.DZOCount = dzo;
    return r;
}

// Checks raw bytes rather than fields, so a leftover in any sensor slot of a deleted channel is
// found.
bool IsZero(const app::TChannelRec& rec) {
    const auto* p = reinterpret_cast<const unsigned char*>(&rec);
    for (std::size_t i = 0; i < sizeof rec; ++i)
        if (p[i] != 0) return false;
    return true;
}

// Writes a configuration file straight from records (not through the program's writer).
void WriteConfFile(const std::string& path, const app::TChannelRec* records, int count) {
    // The file format is the records' memory image back to back with no header, which is why
    // binary mode and a plain write are enough.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(records),
              static_cast<std::streamsize>(sizeof(app::TChannelRec)) * count);
}

// Runs TChannelTree without a window. The commands change nodes in MemoryTree, ask RecordingHost
// for frames, dialogs and messages, and keep their data in the globals Channels, ChannelCount,
// NextFreeIndex and SubtreeMode. Tests set the host's answers beforehand and afterwards compare
// its records, the globals and tree.Dump(), where two spaces mark a level and @n is the record
// index a node carries.
class ChannelTreeTest : public wintest::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        // The host needs the way back to the commands, because OperatorPicksType has to reach them
        // as a click on the type group would.
        host.tree = &commands;
        commands.CreateRoot();
    }
    // Finds a node by its texts below the root; an empty path gives the root itself. A missing
    // node is reported and returned as null, since gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    app::TreeNodeRef Node(std::vector<std::string> path) {
        path.insert(path.begin(), "Система");
        app::TreeNodeRef n = tree.Find(path);
        EXPECT_NE(n, nullptr) << "no node " << path.back();
        return n;
    }
    // Selecting and clicking are separate steps: tree.Select alone moves the selection without
    // showing a frame, as keyboard navigation does.
    void Click(std::vector<std::string> path) {
        tree.Select(Node(std::move(path)));
        commands.NodeClicked();
    }

    // The order matters: commands holds references to tree and host, so both must be constructed
    // before it and destroyed after it.
    MemoryTree tree;
    RecordingHost host;
    app::TChannelTree commands{tree, host};
};

// One long session in which each step starts from the tree, records and counters the step before
// left, so steps cannot be reordered or removed singly.
TEST_F(ChannelTreeTest, ScriptedSession) {
    // Add three.
    for (int i = 0; i < 3; ++i) commands.AddChannel();
    EXPECT_EQ(tree.Dump(), "Система\n  Канал 1@0\n  Канал 2@1\n  Канал 3@2\n");
    EXPECT_EQ(app::ChannelCount, 3);
    EXPECT_EQ(app::NextFreeIndex, 3);
    EXPECT_EQ(host.countLabel, "3");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(app::Channels[i].ChannelType, app::ctNew);
        EXPECT_EQ(app::Channels[i].Number, i + 1);
        EXPECT_EQ(app::Channels[i].Index, i);
    }

    // Channel 2 becomes a probe with three temperature sensors; its Apply rebuilds the subtree.
    Click({"Канал 2"});
    // A channel still of type ctNew is shown with the probe frame, and item 0 of the type group is
    // selected.
    EXPECT_EQ(host.frame, TFrameKind::PPP);
    EXPECT_EQ(host.frameRecord, 1);
    EXPECT_TRUE(host.panelsVisible);
    EXPECT_EQ(host.typeItem, 0);
    EXPECT_EQ(app::CurrentIndex, 1);
    // Stands in for the probe frame's Apply: the record is changed first, then the subtree is
    // rebuilt from it.
    app::Channels[1].ChannelType = app::ctPPP;
    app::Channels[1].DTCount = 3;
    app::Channels[1].DPCount = 0;
    // An arbitrary value that lets the copy below be told from a fresh channel.
    app::Channels[1].PPP.ProbeLength = 12345.5f;
    commands.RebuildShownChannel();
    // Sensor nodes carry the index of their channel's record, so all three show @1; the heading
    // carries none.
    EXPECT_EQ(
        tree.Dump(),
        "Система\n  Канал 1@0\n  Канал 2@1\n    Датчики температуры\n      ДТ1@1\n      ДТ2@1\n      ДТ3@1\n"
        "  Канал 3@2\n");

    // Copy channel 2.
    commands.CopyChannel();
    EXPECT_EQ(
        tree.Dump(),
        "Система\n  Канал 1@0\n  Канал 2@1\n    Датчики температуры\n      ДТ1@1\n      ДТ2@1\n      ДТ3@1\n"
        "  Канал 3@2\n  Канал 4@3\n    Датчики температуры\n      ДТ1@3\n      ДТ2@3\n      ДТ3@3\n");
    // The copy gets its own Number and Index; everything else must match the source.
    EXPECT_EQ(app::Channels[3].Number, 4);
    EXPECT_EQ(app::Channels[3].Index, 3);
    EXPECT_EQ(app::Channels[3].ChannelType, app::ctPPP);
    EXPECT_EQ(app::Channels[3].PPP.ProbeLength, 12345.5f);
    // Compares from DTCount to the end of the record, which leaves out the identity fields that
    // have to differ.
    EXPECT_EQ(std::memcmp(&app::Channels[3].DTCount, &app::Channels[1].DTCount,
                          sizeof(app::TChannelRec) - offsetof(app::TChannelRec, DTCount)),
              0);
    EXPECT_EQ(app::ChannelCount, 4);
    EXPECT_EQ(app::NextFreeIndex, 4);
    EXPECT_EQ(host.countLabel, "3");  // the copy leaves the label alone

    // Delete-last with a channel that is not the last one selected: nothing is deleted, but the
    // frame becomes the picture.
    const std::string beforeDelete = tree.Dump();
    // The counter only grows during the session, so the check needs its value from before the
    // command.
    const int destroysBefore = host.destroys;
    commands.DeleteLast();
    EXPECT_EQ(tree.Dump(), beforeDelete);
    EXPECT_EQ(host.frame, TFrameKind::Pict);
    EXPECT_FALSE(host.panelsVisible);
    EXPECT_GT(host.destroys, destroysBefore);
    EXPECT_EQ(app::ChannelCount, 4);

    // Delete the last channel, then add: the new channel takes its number and record.
    Click({"Канал 4"});
    commands.DeleteLast();
    EXPECT_EQ(
        tree.Dump(),
        "Система\n  Канал 1@0\n  Канал 2@1\n    Датчики температуры\n      ДТ1@1\n      ДТ2@1\n      ДТ3@1\n"
        "  Канал 3@2\n");
    // The record is wiped along with the node; the next AddChannel takes the same slot.
    EXPECT_TRUE(IsZero(app::Channels[3]));
    EXPECT_EQ(app::ChannelCount, 3);
    EXPECT_EQ(app::NextFreeIndex, 3);
    EXPECT_EQ(host.frame, TFrameKind::Pict);
    // The remembered node must go with the deleted one, or a later rebuild would use a node that
    // no longer exists.
    EXPECT_EQ(commands.ShownChannelNode(), nullptr);
    commands.AddChannel();
    EXPECT_EQ(
        tree.Dump(),
        "Система\n  Канал 1@0\n  Канал 2@1\n    Датчики температуры\n      ДТ1@1\n      ДТ2@1\n      ДТ3@1\n"
        "  Канал 3@2\n  Канал 4@3\n");
    // The slot last held a copied probe; ctNew shows that nothing of it came back.
    EXPECT_EQ(app::Channels[3].ChannelType, app::ctNew);

    // Load a file holding two channels.
    app::TChannelRec file[2] = {};
    file[0].Number = 1;
    file[0].Index = 0;
    file[0].ChannelType = app::ctPPP;
    file[0].DTCount = 2;
    file[0].DPCount = 1;
    file[1].Number = 2;
    file[1].Index = 1;
    file[1].ChannelType = app::ctDDGroup;
    file[1].DDCount = 2;
    // The file holds two records only, fewer than the Channels array has.
    WriteConfFile(Path("two.dat"), file, 2);
    host.openAnswer = Path("two.dat");
    commands.LoadCommand();
    // The dialog opens at the current configuration name; the chosen path replaces it afterwards.
    EXPECT_EQ(host.openStart, "conf.dat");
    EXPECT_EQ(
        tree.Dump(),
        "Система\n  Канал 1@0\n    Датчики температуры\n      ДТ1@0\n      ДТ2@0\n"
        "    Датчики плотности\n      ДП1@0\n  Канал 2@1\n    Датчики давления\n      ДД1@1\n      ДД2@1\n");
    EXPECT_EQ(app::ConfFileName, Path("two.dat"));
    EXPECT_EQ(app::ChannelCount, 2);
    EXPECT_EQ(app::NextFreeIndex, 2);
    // Slots 2 and 3 were in use before the load. A short file must clear them, not just overwrite
    // the first two.
    EXPECT_TRUE(IsZero(app::Channels[2]));
    EXPECT_TRUE(IsZero(app::Channels[3]));
    EXPECT_EQ(host.frame, TFrameKind::Pict);

    // Cancel a type change: the record and the type group keep the probe.
    Click({"Канал 1"});
    // Items of the type group are 0 for the probe, 1 for the pressure group and 2 for the gas
    // group.
    EXPECT_EQ(host.typeItem, 0);
    host.confirmAnswer = false;
    host.OperatorPicksType(1);
    EXPECT_EQ(host.confirmations, 1);
    EXPECT_EQ(app::Channels[0].ChannelType, app::ctPPP);
    // The cancelled pick is undone by setting the group back to 0. That must not ask a second
    // time, hence the count of 1 above, and the suppression must be over afterwards so that the
    // next pick asks again.
    EXPECT_EQ(host.typeItem, 0);
    EXPECT_EQ(host.frame, TFrameKind::PPP);
    EXPECT_FALSE(commands.TypeConfirmationSuppressed());
    const std::string afterCancel = tree.Dump();
    EXPECT_NE(afterCancel.find("ДТ2@0"), std::string::npos);

    // Confirm it: the sensor nodes go and the group frame is shown.
    host.confirmAnswer = true;
    host.OperatorPicksType(1);
    // The second question proves that the cancelled attempt did not leave confirmation switched
    // off.
    EXPECT_EQ(host.confirmations, 2);
    EXPECT_EQ(app::Channels[0].ChannelType, app::ctDDGroup);
    EXPECT_EQ(host.frame, TFrameKind::DD);
    EXPECT_EQ(host.typeItem, 1);
    // The file gave channel 1 no pressure sensors, so no new heading replaces the old ones.
    EXPECT_EQ(tree.Dump(),
              "Система\n  Канал 1@0\n  Канал 2@1\n    Датчики давления\n      ДД1@1\n      ДД2@1\n");
}

TEST_F(ChannelTreeTest, FrameForEachKindOfNode) {
    app::TChannelRec file[3] = {};
    file[0] = Rec(1, app::ctPPP, 4, 2);
    file[1] = Rec(2, app::ctDZOGroup, 0, 0, 0, 3);
    file[2] = Rec(3, app::ctDDGroup, 0, 0, 9);
    WriteConfFile(Path("conf.dat"), file, 3);
    ASSERT_TRUE(commands.LoadAtStartup("conf.dat"));

    // An empty path stands for the root, and kNoRecord for a frame that is given no channel or no
    // sensor.
    struct Case {
        std::vector<std::string> path;
        TFrameKind frame;
        int record;
        int sensor;
        bool panels;
    };
    // A heading shows only the picture. A sensor node passes its channel's record and a position
    // counted from 0: "ДТ4" under channel 1 gives record 0 and sensor 3.
    const Case cases[] = {
        {{}, TFrameKind::Syst, app::kNoRecord, app::kNoRecord, false},
        {{"Канал 1"}, TFrameKind::PPP, 0, app::kNoRecord, true},
        {{"Канал 2"}, TFrameKind::DZO, 1, app::kNoRecord, true},
        {{"Канал 3"}, TFrameKind::DD, 2, app::kNoRecord, true},
        {{"Канал 1", "Датчики плотности"}, TFrameKind::Pict, app::kNoRecord, app::kNoRecord, false},
        {{"Канал 1", "Датчики температуры", "ДТ4"}, TFrameKind::DT, 0, 3, false},
        {{"Канал 1", "Датчики плотности", "ДП2"}, TFrameKind::DP, 0, 1, false},
        {{"Канал 2", "Датчики ДЗО", "ДЗО3"}, TFrameKind::DDZO, 1, 2, false},
        {{"Канал 3", "Датчики давления", "ДД9"}, TFrameKind::DDD, 2, 8, false},
    };
    // The clicks follow one another on the same host, so each row also checks that the previous
    // frame's record, sensor and panels do not linger.
    for (const Case& c : cases) {
        // back() on an empty vector is undefined, so the root row needs its own label.
        SCOPED_TRACE(c.path.empty() ? "root" : c.path.back());
        Click(c.path);
        EXPECT_EQ(host.frame, c.frame);
        EXPECT_EQ(host.frameRecord, c.record);
        EXPECT_EQ(host.frameSensor, c.sensor);
        EXPECT_EQ(host.panelsVisible, c.panels);
        EXPECT_FALSE(commands.TypeConfirmationSuppressed());
    }
    EXPECT_EQ(host.confirmations, 0);  // setting the type group never asks
}

TEST_F(ChannelTreeTest, ClickWithoutSelectionDoesNothing) {
    commands.AddChannel();
    commands.NodeClicked();
    // The command must return before it removes the current frame, not merely fail to show a new
    // one.
    EXPECT_EQ(host.destroys, 0);
    EXPECT_EQ(host.frame, TFrameKind::None);
}

TEST_F(ChannelTreeTest, RebuildAndTypeChangeActOnTheShownChannel) {
    commands.AddChannel();
    commands.AddChannel();
    Click({"Канал 1"});
    // Keyboard navigation selects channel 2 without a click.
    tree.Select(Node({"Канал 2"}));
    // Channel 1 is shown while channel 2 is selected; the rebuild has to follow the shown one.
    app::Channels[0].ChannelType = app::ctPPP;
    app::Channels[0].DTCount = 1;
    commands.RebuildShownChannel();
    EXPECT_EQ(tree.Dump(), "Система\n  Канал 1@0\n    Датчики температуры\n      ДТ1@0\n  Канал 2@1\n");
    // A rebuild leaves the mode at smCopy, so it does not affect a later copy.
    EXPECT_EQ(app::SubtreeMode, app::smCopy);

    host.OperatorPicksType(2);
    EXPECT_EQ(app::Channels[0].ChannelType, app::ctDZOGroup);
    // The selected channel 2 keeps its type; only the shown channel is changed.
    EXPECT_EQ(app::Channels[1].ChannelType, app::ctNew);
    EXPECT_EQ(tree.Dump(), "Система\n  Канал 1@0\n  Канал 2@1\n");
    EXPECT_EQ(host.frame, TFrameKind::DZO);
    EXPECT_EQ(host.frameRecord, 0);

    // Without a shown channel a rebuild touches nothing.
    commands.DeleteAll();
    commands.AddChannel();
    // The record asks for two temperature sensors, so the bare channel node below shows that
    // selecting alone does not make a channel the shown one.
    app::Channels[0].ChannelType = app::ctPPP;
    app::Channels[0].DTCount = 2;
    tree.Select(Node({"Канал 1"}));
    commands.RebuildShownChannel();
    EXPECT_EQ(tree.Dump(), "Система\n  Канал 1@0\n");
    EXPECT_EQ(app::SubtreeMode, app::smCopy);
}

TEST_F(ChannelTreeTest, CopyAlwaysCopies) {
    commands.AddChannel();
    Click({"Канал 1"});
    // SubtreeMode is global and can be left at smRebuild by other code; CopyChannel must still
    // create a new channel rather than rebuild channel 1.
    app::SubtreeMode = app::smRebuild;  // a spin button of the probe frame was clicked
    commands.CopyChannel();
    EXPECT_EQ(tree.Dump(), "Система\n  Канал 1@0\n  Канал 2@1\n");
    EXPECT_EQ(app::Channels[1].Number, 2);

    // Copying needs a channel node.
    tree.Select(Node({}));
    commands.CopyChannel();
    // With the root selected there is nothing to copy, so the count stays at 2.
    EXPECT_EQ(app::ChannelCount, 2);
}

TEST_F(ChannelTreeTest, SixtyFifthChannelIsRefused) {
    for (int i = 0; i < app::kChannelCount; ++i) commands.AddChannel();
    ASSERT_EQ(app::ChannelCount, 64);
    // The 64th channel itself is accepted without a message; the limit starts at the next one.
    ASSERT_TRUE(host.messages.empty());
    const std::string full = tree.Dump();
    // Keeps the last record to show that a refused command does not write over it.
    app::TChannelRec last = app::Channels[63];

    commands.AddChannel();
    tree.Select(Node({"Канал 64"}));
    commands.CopyChannel();
    // Adding and copying are two separate ways past the limit; each reports the same message once.
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{app::kChannelLimitMessage, app::kChannelLimitMessage}));
    EXPECT_EQ(tree.Dump(), full);
    EXPECT_EQ(app::ChannelCount, 64);
    // 64 is one past the last valid index, so it must be checked before it is used to reach a
    // record.
    EXPECT_EQ(app::NextFreeIndex, 64);
    EXPECT_EQ(std::memcmp(&last, &app::Channels[63], sizeof last), 0);

    // After deleting the last one there is room again.
    commands.DeleteLast();
    // Channel 64 was still selected, so DeleteLast frees its slot and this call fills it without a
    // third message.
    commands.AddChannel();
    EXPECT_EQ(app::ChannelCount, 64);
    EXPECT_EQ(host.messages.size(), 2u);
}

TEST_F(ChannelTreeTest, DeleteLastNeedsTheLastChannelSelected) {
    commands.AddChannel();
    app::Channels[0].ChannelType = app::ctPPP;
    app::Channels[0].DTCount = 1;
    // RebuildShownChannel works on the clicked channel, so the click has to come before it.
    Click({"Канал 1"});
    commands.RebuildShownChannel();
    const app::TChannelRec before = app::Channels[0];
    const std::string dump = tree.Dump();

    // Root or sensor selected: the only channel keeps its record and the counts stay.
    for (std::vector<std::string> path :
         {std::vector<std::string>{}, {"Канал 1", "Датчики температуры", "ДТ1"}}) {
        tree.Select(Node(path));
        commands.DeleteLast();
        EXPECT_EQ(tree.Dump(), dump);
        // Comparing the whole record also catches a partial wipe that the tree dump would not
        // show.
        EXPECT_EQ(std::memcmp(&before, &app::Channels[0], sizeof before), 0);
        EXPECT_EQ(app::ChannelCount, 1);
    }
    tree.Select(Node({"Канал 1"}));
    commands.DeleteLast();
    EXPECT_EQ(tree.Dump(), "Система\n");
    EXPECT_TRUE(IsZero(app::Channels[0]));
    EXPECT_EQ(app::ChannelCount, 0);
    EXPECT_EQ(app::NextFreeIndex, 0);
}

TEST_F(ChannelTreeTest, LoadedFileWithGapsKeepsCountsConsistent) {
    app::TChannelRec file[3] = {};
    // file[1] stays zero, an empty slot between two channels.
    file[0] = Rec(1, app::ctNew);
    file[2] = Rec(3, app::ctNew);
    WriteConfFile(Path("gaps.dat"), file, 3);
    ASSERT_TRUE(commands.LoadAtStartup("gaps.dat"));
    EXPECT_EQ(tree.Dump(), "Система\n  Канал 1@0\n  Канал 3@2\n");
    // The count reaches to the last used slot, 3, although only two nodes exist.
    EXPECT_EQ(app::ChannelCount, 3);

    tree.Select(Node({"Канал 3"}));
    commands.DeleteLast();
    tree.Select(Node({"Канал 1"}));
    commands.DeleteLast();
    EXPECT_EQ(tree.Dump(), "Система\n");
    EXPECT_TRUE(IsZero(app::Channels[0]));
    // Taking one off per deletion would leave 1 here, because the gap was counted too. It must be
    // 0 once the tree is empty, so that the next channel becomes number 1 in record 0.
    EXPECT_EQ(app::ChannelCount, 0);
    commands.AddChannel();
    EXPECT_EQ(tree.Dump(), "Система\n  Канал 1@0\n");
}

TEST_F(ChannelTreeTest, StartupLoad) {
    EXPECT_FALSE(commands.LoadAtStartup("missing.dat"));
    EXPECT_EQ(tree.Dump(), "Система\n");

    // A file whose first record is empty builds no channel nodes.
    app::TChannelRec file[2] = {};
    file[1] = Rec(2, app::ctNew);
    WriteConfFile(Path("first_empty.dat"), file, 2);
    // The file was read, so the result is true even though it yields no channels; false is for a
    // file that cannot be opened. Unlike the gap above, an empty first record ends the building at
    // once.
    EXPECT_TRUE(commands.LoadAtStartup("first_empty.dat"));
    EXPECT_EQ(tree.Dump(), "Система\n");
    EXPECT_EQ(app::ChannelCount, 0);
}

// A cancelled dialog changes nothing; a chosen file that cannot be opened (missing, or a FIFO,
// which must not block the window) becomes the configuration name and leaves the tree alone.
TEST_F(ChannelTreeTest, LoadDialogCancelledOrUnreadableKeepsTheTree) {
    commands.AddChannel();
    const std::string dump = tree.Dump();
    // An empty answer stands for a cancelled dialog.
    host.openAnswer = "";
    commands.LoadCommand();
    EXPECT_EQ(app::ConfFileName, "conf.dat");
    host.openAnswer = Path("nowhere/conf.dat");
    commands.LoadCommand();
    EXPECT_EQ(tree.Dump(), dump);
    // The name changes although nothing was loaded; saving differs, as a failed save keeps the old
    // name.
    EXPECT_EQ(app::ConfFileName, Path("nowhere/conf.dat"));
    EXPECT_EQ(app::Channels[0].Number, 1);

    // Opening a FIFO for reading normally blocks until a writer appears, and this test never
    // provides one.
    ASSERT_EQ(::mkfifo(Path("fifo.dat").c_str(), 0600), 0);
    host.openAnswer = Path("fifo.dat");
    commands.LoadCommand();  // would wait for a writer for ever if it opened the FIFO
    EXPECT_EQ(tree.Dump(), dump);
    EXPECT_EQ(app::ConfFileName, Path("fifo.dat"));
    EXPECT_FALSE(commands.LoadAtStartup(Path("fifo.dat")));
}

TEST_F(ChannelTreeTest, Save) {
    commands.AddChannel();
    app::Channels[0].PPP.ProbeLength = 777.0f;

    // The folder does not exist, so the file cannot be created.
    host.saveAnswer = Path("missing_dir/out.dat");
    commands.SaveCommand();
    EXPECT_EQ(host.saveStart, "conf.dat");
    EXPECT_EQ(host.messages, std::vector<std::string>{app::kSaveErrorMessage});
    EXPECT_EQ(app::ConfFileName, "conf.dat");

    host.saveAnswer = Path("out.dat");
    commands.SaveCommand();
    // Still the one message from the failed attempt: a successful save reports nothing.
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(app::ConfFileName, Path("out.dat"));
    std::ifstream in(Path("out.dat"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Saving writes the whole array, empty slots included, though only one channel exists; loading
    // accepts shorter files as well.
    ASSERT_EQ(bytes.size(), sizeof app::Channels);
    EXPECT_EQ(std::memcmp(bytes.data(), app::Channels, bytes.size()), 0);

    // Cancelled: nothing written, the name stays.
    host.saveAnswer = "";
    commands.SaveCommand();
    EXPECT_EQ(app::ConfFileName, Path("out.dat"));
}

// SensorSubtreeOf works from the record alone, so no tree or host is needed.
TEST(SensorSubtree, GroupsByType) {
    struct Case {
        const char* name;
        app::TChannelRec rec;
        std::vector<app::TSensorGroup> groups;
    };
    // The type decides which counts are read: the pressure group row also has two temperature
    // sensors, which produce no heading. A count of zero or below gives no group, and neither does
    // a new or unknown type.
    const Case cases[] = {
        {"probe, three temperature sensors",
         Rec(0, app::ctPPP, 3),
         {{"Датчики температуры", {"ДТ1", "ДТ2", "ДТ3"}}}},
        {"probe, density only", Rec(0, app::ctPPP, 0, 2), {{"Датчики плотности", {"ДП1", "ДП2"}}}},
        {"probe, both",
         Rec(0, app::ctPPP, 1, 1),
         {{"Датчики температуры", {"ДТ1"}}, {"Датчики плотности", {"ДП1"}}}},
        {"pressure group", Rec(0, app::ctDDGroup, 2, 0, 2), {{"Датчики давления", {"ДД1", "ДД2"}}}},
        {"gas group", Rec(0, app::ctDZOGroup, 0, 0, 0, 1), {{"Датчики ДЗО", {"ДЗО1"}}}},
        {"empty pressure group", Rec(0, app::ctDDGroup), {}},
        {"new channel", Rec(0, app::ctNew, 3), {}},
        {"unknown type", Rec(0, 7, 3), {}},
        {"negative count", Rec(0, app::ctPPP, -4), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(app::SensorSubtreeOf(c.rec), c.groups) << c.name;

    // Stored counts beyond the arrays are cut to them.
    const app::TChannelRec huge = Rec(0, app::ctPPP, 1000, 1000);
    const auto groups = app::SensorSubtreeOf(huge);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Sensors.size(), static_cast<std::size_t>(app::kMaxDT));
    EXPECT_EQ(groups[1].Sensors.size(), static_cast<std::size_t>(app::kMaxDP));
}

// The parser turns a node's text into the frame to show and the sensor's position in its array, so
// it has to refuse whatever has no slot there.
TEST(SensorNodeText, Parse) {
    struct Case {
        const char* text;
        TFrameKind kind;
        int position;
    };
    // Numbers in the text start at 1: "ДТ21" is position 20, the last one, and "ДТ22" is refused.
    // The whole text must match, so a missing number, a trailing letter or a sign is refused too.
    // The 20-digit number does not fit in 64 bits and must not wrap round to a valid position.
    const Case cases[] = {
        {"ДТ1", TFrameKind::DT, 0},
        {"ДТ21", TFrameKind::DT, 20},
        {"ДП5", TFrameKind::DP, 4},
        {"ДД9", TFrameKind::DDD, 8},
        {"ДЗО1", TFrameKind::DDZO, 0},
        {"ДЗО5", TFrameKind::DDZO, 4},
        {"ДТ0", TFrameKind::None, -1},
        {"ДТ22", TFrameKind::None, -1},
        {"ДП6", TFrameKind::None, -1},
        {"ДД10", TFrameKind::None, -1},
        {"ДТ", TFrameKind::None, -1},
        {"ДТ1x", TFrameKind::None, -1},
        {"Датчики ДЗО", TFrameKind::None, -1},
        {"ДТ-1", TFrameKind::None, -1},
        {"ДТ99999999999999999999", TFrameKind::None, -1},
    };
    for (const Case& c : cases) {
        const app::TSensorRef r = app::ParseSensorNodeText(c.text);
        EXPECT_EQ(r.Kind, c.kind) << c.text;
        EXPECT_EQ(r.Position, c.position) << c.text;
    }
}

}  // namespace
