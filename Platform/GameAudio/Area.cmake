# The item table is JSON (nlohmann-json is header-only); nothing else of ours is used.
