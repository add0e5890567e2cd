/*
 * Advances a timer by game time in each frame and clears it on reaching the limit.
 */
#include "ui/leader_board.h"

#include "platform/core/time.h"

using namespace Quillway::Platform;

QW_REGISTER_BEHAVIOUR(LeaderBoard, "LeaderBoard");

void LeaderBoard::Describe(TypeBuilder<LeaderBoard>& t) {
    t.Field("_timeUpdate", &LeaderBoard::_timeUpdate).Field("_timerUpdate", &LeaderBoard::_timerUpdate);
    t.Field("ListUiZone", &LeaderBoard::ListUiZone).Field("_listUiLead", &LeaderBoard::_listUiLead);
    t.Method("UpdateLeaderBoard", &LeaderBoard::UpdateLeaderBoard);
}

void LeaderBoard::Update() {
    _timerUpdate += Time::DeltaTime();
    // The overshoot is dropped: with a limit of 1, a timer at 1.02 restarts at 0, not at 0.02.
    if (_timerUpdate >= _timeUpdate) _timerUpdate = 0;
}

void LeaderBoard::UpdateLeaderBoard() {}
