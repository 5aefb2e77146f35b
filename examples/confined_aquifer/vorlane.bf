confined.nam
