Third model: never run
