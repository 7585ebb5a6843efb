#pragma once

#include "platform/datamodel/DMCategory.h"

// A category found or created the first time the run needs it, then kept.
class ImportCategory {
public:
    explicit ImportCategory(QString name) : m_name(std::move(name)) {}
    DMCategoryPtr get();

private:
    QString m_name;
    DMCategoryPtr m_category;
};
