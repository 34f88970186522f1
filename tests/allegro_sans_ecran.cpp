/*
 * Starts Allegro through a googletest global environment, before any test runs.
 */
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

// Registered during static initialisation, ahead of RUN_ALL_TESTS; googletest owns the object and
// deletes it.
const auto *environnement =
    ::testing::AddGlobalTestEnvironment(new AllegroSansEcran);

}  // namespace
