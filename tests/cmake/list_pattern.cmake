# The list pattern of the module list screens.
quenridge_add_test(tst_list_pattern SOURCES shared/tst_list_pattern.cpp LIBS app_shell test_world test_screenshot)
# The sync model in parts, each far within its time-out on a loaded machine: the paging lists and the
# random walk, and each walk of a fixed seed.
quenridge_add_test(tst_sync_model SOURCES shared/tst_sync_model.cpp LIBS app_shell test_world
  PARTS pages:pagingListFollowsRowsThatMovePages,pagingListOpenedAgainShowsItsPagesAsBefore,walkFollowsTheServer:random
        "walk_8:walkFollowsTheServer:seed 8" "walk_1:walkFollowsTheServer:seed 1"
        "walk_2207918762:walkFollowsTheServer:seed 2207918762" "walk_509697623:walkFollowsTheServer:seed 509697623")
