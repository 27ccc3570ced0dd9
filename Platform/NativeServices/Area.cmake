# The local social platform keeps its achievements as JSON (nlohmann-json is
# header-only); nothing else of ours is used.
