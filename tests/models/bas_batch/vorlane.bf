first.nam

missing.nam
second.nam
third.nam
