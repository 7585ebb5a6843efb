#pragma once

#include <QMap>
#include <QString>

// A JSON object whose every value is a string, held as a map from key text to value text.
using TextDictionary = QMap<QString, QString>;
