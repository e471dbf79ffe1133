import { describe, expect, it } from 'vitest';
import { assistantUrl, storedAccessToken } from './assistantLink';
import { userInitials } from './avatar';
import { isBareLayout } from './layoutRules';
import { permissionRefusalText } from './permissionMessage';
import { parseSidebarCookie, sidebarCookieString } from './sidebarCookie';

describe('permission refusal toast text', () => {
  it.each([
    [
      { errors: { required_permissions: ['invoices.create', 'clients.view'] } },
      'Missing permission: invoices.create, clients.view',
    ],
    [{ errors: { required_permissions: 'payroll.run' } }, 'Missing permission: payroll.run'],
    [{ errors: {} }, "You don't have permission to perform this action."],
    [{ errors: { required_permissions: [] } }, "You don't have permission to perform this action."],
    [{}, "You don't have permission to perform this action."],
  ])('%j', (refusal, text) => {
    expect(permissionRefusalText(refusal)).toBe(text);
  });
});

describe('bare layout', () => {
  it.each([
    ['/login', false, true],
    ['/login', true, false], // signed in: framed, and the sign-in view moves on
    ['/reset-password', false, true],
    ['/public/invoice/abc/pay', true, true],
    ['/public/payment/complete', false, true],
    ['/quotes/respond', false, false],
    ['/clients', false, false],
  ])('%s (signed in: %s) → bare %s', (path, authed, bare) => {
    expect(isBareLayout(path, authed)).toBe(bare);
  });
});

describe('sidebar cookie', () => {
  it('writes the state for a week on the whole site and reads it back among other cookies', () => {
    expect(sidebarCookieString(false)).toBe('sidebar:state=false; path=/; max-age=604800');
    expect(parseSidebarCookie('a=1; sidebar:state=false; b=2')).toBe(false);
    expect(parseSidebarCookie('sidebar:state=true')).toBe(true);
    expect(parseSidebarCookie('sidebar:state=maybe; x=y')).toBeNull();
  });
});

describe('assistant link', () => {
  const storage = (items: Record<string, string>) => ({ getItem: (k: string) => items[k] ?? null });
  it.each([
    [{ tokens: JSON.stringify({ access_token: 'a1' }), access_token: 'plain' }, 'a1'],
    [{ tokens: JSON.stringify({ message: { access_token: 'm1' } }) }, 'm1'],
    [{ tokens: 'not json', access_token: 'plain' }, 'plain'],
    [{}, null],
  ])('token from %j', (items, token) => {
    expect(storedAccessToken(storage(items))).toBe(token);
  });
  it('adds the token as a query value', () => {
    expect(assistantUrl('https://ai.test/chat?x=1', 'a b')).toBe('https://ai.test/chat?x=1&token=a+b');
    expect(assistantUrl('https://ai.test/', null)).toBe('https://ai.test/');
  });
});

describe('avatar initials', () => {
  it.each([
    [{ first_name: 'thandi', last_name: 'Nkosi' }, 'TN'],
    [{ first_name: 'Thandi' }, 'T'],
    [{}, 'UN'],
    [null, 'UN'],
  ])('%j → %s', (user, initials) => {
    expect(userInitials(user)).toBe(initials);
  });
});
