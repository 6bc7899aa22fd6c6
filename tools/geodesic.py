"""Geodesics on Clarke 1866 for the survey generators: Vincenty's direct solution
(T. Vincenty, Survey Review 23 (176), 1975), good to well under a millimetre over the
kilometres of a survey. Longitudes are positive west, as the program reads them."""
import math

A_KM, B_KM = 6378.2064, 6356.5838  # Clarke 1866 semi-major and semi-minor axes


def direct(lat, lon_west, azimuth_deg, distance_km):
    """The point distance_km along the geodesic leaving (lat, lon_west) at azimuth_deg
    (clockwise from true north); longitude positive west within -180..180."""
    a, b = A_KM, B_KM
    f = (a - b) / a
    alpha1 = math.radians(azimuth_deg)
    sin_a1, cos_a1 = math.sin(alpha1), math.cos(alpha1)
    tan_u1 = (1 - f) * math.tan(math.radians(lat))
    cos_u1 = 1 / math.sqrt(1 + tan_u1 * tan_u1)
    sin_u1 = tan_u1 * cos_u1
    sigma1 = math.atan2(tan_u1, cos_a1)
    sin_alpha = cos_u1 * sin_a1
    cos2_alpha = 1 - sin_alpha * sin_alpha
    u2 = cos2_alpha * (a * a - b * b) / (b * b)
    big_a = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)))
    big_b = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)))
    sigma = distance_km / (b * big_a)
    for _ in range(20):
        cos_2sm = math.cos(2 * sigma1 + sigma)
        sin_s, cos_s = math.sin(sigma), math.cos(sigma)
        delta = big_b * sin_s * (cos_2sm + big_b / 4 * (cos_s * (-1 + 2 * cos_2sm ** 2) - big_b / 6 * cos_2sm * (-3 + 4 * sin_s ** 2) * (-3 + 4 * cos_2sm ** 2)))
        sigma = distance_km / (b * big_a) + delta
    cos_2sm = math.cos(2 * sigma1 + sigma)
    sin_s, cos_s = math.sin(sigma), math.cos(sigma)
    tmp = sin_u1 * sin_s - cos_u1 * cos_s * cos_a1
    lat2 = math.atan2(sin_u1 * cos_s + cos_u1 * sin_s * cos_a1, (1 - f) * math.sqrt(sin_alpha ** 2 + tmp ** 2))
    lam = math.atan2(sin_s * sin_a1, cos_u1 * cos_s - sin_u1 * sin_s * cos_a1)
    c = f / 16 * cos2_alpha * (4 + f * (4 - 3 * cos2_alpha))
    big_l = lam - (1 - c) * f * sin_alpha * (sigma + c * sin_s * (cos_2sm + c * cos_s * (-1 + 2 * cos_2sm ** 2)))
    lon2 = lon_west - math.degrees(big_l)
    if lon2 > 180:
        lon2 -= 360
    if lon2 < -180:
        lon2 += 360
    return math.degrees(lat2), lon2


def offset(lat, lon_west, east_km, north_km):
    """The point east_km east and north_km north of (lat, lon_west) on the ground, along
    the geodesic at that bearing."""
    distance = math.hypot(east_km, north_km)
    if distance == 0:
        return lat, lon_west
    return direct(lat, lon_west, math.degrees(math.atan2(east_km, north_km)), distance)
