import { matchPath, matchRoutes } from 'react-router';
import { describe, expect, it } from 'vitest';
import { ROUTES } from './routes';

// The router ranks routes by specificity; the table is written to be read first-match-wins.
// Both readings must agree for every route, or a path would open a different view than listed.
const sample = (path: string) => (path === '*' ? '/no/such/page' : path.replace(/:[^/]+/g, '42'));

describe('route table', () => {
  it('opens each entry for a path of its own shape, in table order and in router order', () => {
    const ranked = ROUTES.map((r, i) => ({ path: r.path, id: String(i) }));
    const wrong = ROUTES.flatMap((route, index) => {
      const url = sample(route.path);
      const firstInOrder = ROUTES.findIndex((r) => matchPath({ path: r.path, end: true }, url));
      const byRouter = Number(matchRoutes(ranked, url)?.[0].route.id);
      return firstInOrder === index && byRouter === index
        ? []
        : [`${url}: table ${firstInOrder}, router ${byRouter}, expected ${index}`];
    });
    expect(wrong).toEqual([]);
  });

  it('guards every business view and leaves the public pages open', () => {
    const publicPaths = ROUTES.filter((r) => r.access === 'public').map((r) => r.path);
    expect(publicPaths).toEqual([
      '/debug/clients/:clientId',
      '/public/invoice/:token/pay',
      '/public/payment/complete',
      '/public/payment/cancelled',
      '/office/forms/public',
      '/login',
      '/signup',
      '/forgot-password',
      '/reset-password',
      '/verify-email',
      '/terms',
      '/privacy',
      '/quotes/respond',
      '/contracts/sign',
      '/acknowledge',
      '/accept-invite',
      '*',
    ]);
  });
});
