#include "MainWindowStatistics.h"

#include "MVStatisticsMessenger.h"

void MainWindowStatistics::report(Action action) {
    MVStatisticsMessenger::sharedMessenger().postString(MVStatisticsMessenger::nameForStatisticsAction(int(action)), 3);
}
