#pragma once

#include <QByteArray>

// Small valid exports, written from the formats' descriptions; the tests change one member at a
// time to make the malformed cases. (Kept out of the test classes' sources, whose raw strings
// with "//" in them moc would misread.)
extern const QByteArray onePuxOneItemDocument;
extern const QByteArray onePuxFieldsDocument;
extern const QByteArray onePuxExportDocument;
extern const QByteArray dashlaneDocument;
extern const QByteArray passwordBossDocument;
// Inputs of the import runs.
extern const QByteArray onePuxAttributesV3;
extern const QByteArray onePuxTwoItemsData;
extern const QByteArray onePuxEdgeCasesData;
extern const QByteArray dashlaneNamesDocument;
extern const QByteArray passwordBossFoldersDocument;
