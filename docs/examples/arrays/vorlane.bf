start.nam
arrays.nam
