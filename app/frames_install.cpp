/*
 * Adapts the frame classes, whose Fill methods take different arguments, to the one factory
 * signature that the main window's frame switching calls.
 */
#include "app/frames_install.h"

#include "app/frames_channel.h"
#include "app/frames_sensor.h"
#include "app/frames_system.h"
#include "app/mainform.h"

namespace app {

namespace {

template <class F>
fw::TFrame* MakeChannelFrame(fw::TComponent* owner, int record, int) {
    // The frame is constructed before Fill, which writes into controls the constructor has to look
    // up first.
    auto* f = new F(owner);
    f->Fill(record);
    return f;
}

template <class F>
fw::TFrame* MakeSensorFrame(fw::TComponent* owner, int record, int sensor) {
    auto* f = new F(owner);
    f->Fill(record, sensor);
    return f;
}

fw::TFrame* MakeSystemFrame(fw::TComponent* owner, int, int) {
    auto* f = new TFrameSyst(owner);
    f->Fill();
    return f;
}

}  // namespace

void InstallFrameFactories() {
    // DD and DZO are the group frames and take only a record; DDD and DDZO show a single sensor of
    // such a group.
    SetFrameFactory(TFrameKind::PPP, &MakeChannelFrame<TFramePPP>);
    SetFrameFactory(TFrameKind::DD, &MakeChannelFrame<TFrameDD>);
    SetFrameFactory(TFrameKind::DZO, &MakeChannelFrame<TFrameDZO>);
    SetFrameFactory(TFrameKind::DT, &MakeSensorFrame<TFrameDT>);
    SetFrameFactory(TFrameKind::DP, &MakeSensorFrame<TFrameDP>);
    SetFrameFactory(TFrameKind::DDD, &MakeSensorFrame<TFrameDDD>);
    SetFrameFactory(TFrameKind::DDZO, &MakeSensorFrame<TFrameDDZO>);
    SetFrameFactory(TFrameKind::Syst, &MakeSystemFrame);
}

}  // namespace app
