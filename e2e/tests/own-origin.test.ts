// A desktop user who asked for nothing outside the product sends nothing outside it: no font host,
// no favicon from a fixed port. Every request of the app stays on its own origin (the service).
import { expect, signInThroughUi, test } from '../harness/fixtures';

test('the app requests nothing outside its own origin and draws its own typeface', async ({ page, registeredUser, service }) => {
  const ownOrigin = new URL(service.baseUrl).origin;
  const foreign: string[] = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.protocol === 'data:' || url.protocol === 'blob:') return;
    if (url.origin !== ownOrigin) foreign.push(request.url());
  });
  // Anything that tried to leave would hang on this machine's closed network: refuse it at once.
  await page.route(/^https?:\/\/(?!127\.0\.0\.1[:/])/, (route) => route.abort());

  await signInThroughUi(page, registeredUser.user.email, registeredUser.user.password);
  for (const path of ['/dashboard', '/clients', '/billing', '/bookkeeping', '/payroll', '/projects']) {
    await page.goto(path);
    await page.waitForLoadState('networkidle');
  }
  expect(foreign).toEqual([]);

  const typeface = await page.evaluate(async () => {
    await document.fonts.ready;
    const faces = [...document.fonts].filter((face) => face.family.replace(/"/g, '') === 'Stack Sans Headline Variable');
    return faces.some((face) => face.status === 'loaded');
  });
  expect(typeface).toBe(true);
  const icon = await page.locator('link[rel="icon"]').getAttribute('href');
  expect(icon).toBe('/favicon.ico');
});
