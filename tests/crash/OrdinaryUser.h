#pragma once
// Root writes into read-only files and folders regardless of their modes, so
// a test of such a folder means nothing when the suite runs as root (as it
// does on a fresh machine). It then runs itself again as an ordinary user:
// uid 1000 of a new user namespace, with no privileges over any file.
enum class OrdinaryUser {
    Here,         // not root: go on with the test
    RanElsewhere, // ran in the namespace, its result is already recorded: return
    Unavailable,  // root, and user namespaces are not allowed here: skip
};

OrdinaryUser runCurrentTestAsOrdinaryUser();

// The first statement of such a test.
#define QELVIO_RUN_AS_ORDINARY_USER()                                                                        \
    switch (runCurrentTestAsOrdinaryUser()) {                                                                \
    case OrdinaryUser::Unavailable:                                                                          \
        GTEST_SKIP() << "running as root, and no user namespace to run as an ordinary user";                 \
    case OrdinaryUser::RanElsewhere:                                                                         \
        return;                                                                                              \
    case OrdinaryUser::Here:                                                                                 \
        break;                                                                                               \
    }
