#include "allegro_sans_ecran.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct AllegroSansEcran : ::testing::Environment {
    void SetUp() override
    {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    }
};

const auto *environnement =
    ::testing::AddGlobalTestEnvironment(new AllegroSansEcran);

}  // namespace

BITMAP *page_noire()
{
    BITMAP *page = create_bitmap_ex(8, 800, 600);
    clear_bitmap(page);
    return page;
}
