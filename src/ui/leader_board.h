#pragma once
#include <vector>

#include "platform/content/reflect.h"
#include "platform/core/behaviour.h"
#include "ui/statistics_char.h"
#include "ui/statistics_ui.h"

// A leaderboard frame with its rows. Only its refresh timer runs: it counts game time up to
// `_timeUpdate` and starts again from 0; the refresh itself does nothing yet.
class LeaderBoard : public Quillway::Platform::Behaviour {
public:
    float _timeUpdate = 1;
    float _timerUpdate = 0;
    std::vector<StatisticsUi> ListUiZone;

    void Update() override;
    void UpdateLeaderBoard();

    static void Describe(Quillway::Platform::TypeBuilder<LeaderBoard>& t);

private:
    std::vector<StatisticsChar> _listUiLead;
};
