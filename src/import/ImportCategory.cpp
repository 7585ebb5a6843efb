/*
 * Defers the lookup by name to the first `get()`; a null result is not kept, so the next call asks
 * again.
 */
#include "import/ImportCategory.h"

DMCategoryPtr ImportCategory::get() {
    if (!m_category)
        m_category = DMCategory::categoryWithName(m_name);
    return m_category;
}
