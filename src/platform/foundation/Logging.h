#pragma once

#include <QLoggingCategory>

// One logging category per subsystem. Plain log lines go through qCInfo/qCWarning on these.
// Nothing secret (passwords, keys, field values) is ever written to a log.
Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
Q_DECLARE_LOGGING_CATEGORY(lcSealbase)
Q_DECLARE_LOGGING_CATEGORY(lcDataModel)
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcBioAuth)
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcDocument)
Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)
Q_DECLARE_LOGGING_CATEGORY(lcEditor)
Q_DECLARE_LOGGING_CATEGORY(lcAttachments)
Q_DECLARE_LOGGING_CATEGORY(lcImport)
Q_DECLARE_LOGGING_CATEGORY(lcExport)
Q_DECLARE_LOGGING_CATEGORY(lcSync)
Q_DECLARE_LOGGING_CATEGORY(lcSyncKey)
Q_DECLARE_LOGGING_CATEGORY(lcQuickAccess)
Q_DECLARE_LOGGING_CATEGORY(lcPreferences)
