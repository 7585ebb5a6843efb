/*
 * Finds the statistics name of an action number and posts it.
 */
#include "mainwindow/MainWindowStatistics.h"

#include "platform/datamodel/MVStatisticsMessenger.h"

void MainWindowStatistics::report(Action action) {
    MVStatisticsMessenger::sharedMessenger().postString(MVStatisticsMessenger::nameForStatisticsAction(int(action)), 3);
}
