#!/usr/bin/env bash
# Plays the training runs of the Release player's optimisation profile with
# an instrumented player (make player-profile builds it): three seeded
# 30-year headless careers and three start-ups, as the player is measured.
# The counts the runs leave in the profile folder are what the Release
# build's layers are optimised by (VZ_PLAYER_PROFILE); the folder is emptied
# first, so that counts of an older build never mix in.
#
#   tools/train-player-profile.sh <instrumented player> <profile folder>
set -eu
player=${1:?usage: tools/train-player-profile.sh <instrumented player> <profile folder>}
profile=${2:?usage: tools/train-player-profile.sh <instrumented player> <profile folder>}
player=$(cd "$(dirname "$player")" && pwd)/$(basename "$player")
rm -rf "$profile"
mkdir -p "$profile"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
cd "$(dirname "$player")"
for seed in 1 2 3; do
    "$player" -batchmode -nographics -drive -drive-seed "$seed" -drive-years 30 > /dev/null ||
        { echo "train-player-profile: the career of seed $seed failed" >&2; exit 1; }
done
for run in 1 2 3; do
    "$player" -batchmode -nographics -drive -drive-startup > /dev/null ||
        { echo "train-player-profile: the start-up failed" >&2; exit 1; }
done
count=$(find "$profile" -name '*.gcda' | wc -l)
if [ "$count" -eq 0 ]; then
    echo "train-player-profile: the runs left no counts in $profile (was the player built with VZ_PLAYER_PROFILE_GENERATE?)" >&2
    exit 1
fi
echo "the training left the counts of $count objects in $profile"
