# The model pipeline's scripts, run under the system python that has Debian's
# torch, numpy, scipy, soundfile and mido. Pure python: not rerun under the
# sanitizers. ctest runs them side by side, so each keeps its numeric
# libraries to one thread: spinning thread pools on a busy machine made them
# many times slower. Their limits are ten times or more their unloaded time.
set(STEMVOLTA_PYTHON /usr/bin/python3)
set(STEMVOLTA_PYTHON_ENV OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 MKL_NUM_THREADS=1)
add_test(NAME tools_make_dataset
         COMMAND ${STEMVOLTA_PYTHON} ${PROJECT_SOURCE_DIR}/tests/tools/test_make_dataset.py
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
if(TARGET nn-predict)
  set(train_check --predict $<TARGET_FILE:nn-predict>)
endif()
add_test(NAME tools_train
         COMMAND ${STEMVOLTA_PYTHON} ${PROJECT_SOURCE_DIR}/tests/tools/test_train.py ${train_check}
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
add_test(NAME tools_records
         COMMAND ${STEMVOLTA_PYTHON} ${PROJECT_SOURCE_DIR}/tests/tools/test_records.py
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
add_test(NAME tools_make_models
         COMMAND ${STEMVOLTA_PYTHON} ${PROJECT_SOURCE_DIR}/tests/tools/test_make_models.py
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(tools_make_dataset tools_train tools_records tools_make_models PROPERTIES
                     LABELS no-sanitize TIMEOUT 300 ENVIRONMENT "${STEMVOLTA_PYTHON_ENV}")

# The offline renderer (tools/render): C++ tests of the render road and its
# command line.
if(TARGET stemvolta_render_lib)
  stemvolta_tests(tools/render DEPS stemvolta_render_lib)
endif()

# The model road end to end on two short songs: dataset, stemvolta-export,
# one epoch of training, the written models run by the engine.
if(TARGET stemvolta-export AND TARGET nn-predict)
  add_test(NAME tools_smoke_road
           COMMAND ${STEMVOLTA_PYTHON} ${PROJECT_SOURCE_DIR}/tests/tools/test_smoke_road.py
                   --export $<TARGET_FILE:stemvolta-export> --predict $<TARGET_FILE:nn-predict>
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(tools_smoke_road PROPERTIES LABELS no-sanitize TIMEOUT 300
                       ENVIRONMENT "${STEMVOLTA_PYTHON_ENV}")
endif()

# evaluate.py: its SDR scoring, and the whole road through stemvolta-render on
# a tiny synthetic split.
if(TARGET stemvolta-render)
  add_test(NAME tools_evaluate
           COMMAND ${STEMVOLTA_PYTHON} ${PROJECT_SOURCE_DIR}/tests/tools/test_evaluate.py
                   --render $<TARGET_FILE:stemvolta-render>
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(tools_evaluate PROPERTIES LABELS no-sanitize TIMEOUT 120
                       ENVIRONMENT "${STEMVOLTA_PYTHON_ENV}")
endif()

# stemvolta-export's outputs, whole or absent, are checked with auhost's
# (tests/tools/host).
if(TARGET tools_host_tests AND TARGET stemvolta-export)
  add_dependencies(tools_host_tests stemvolta-export)
  target_compile_definitions(tools_host_tests PRIVATE
    STEMVOLTA_EXPORT_PATH="$<TARGET_FILE:stemvolta-export>")
endif()
