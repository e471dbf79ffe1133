import { describe, expect, it } from 'vitest';
import {
  NAV_SECTIONS,
  canSeeAdmin,
  initialOpenGroups,
  isLinkActive,
  openGroupsAfterNavigation,
  type NavGroup,
  type NavLink,
} from './navModel';

const entries = NAV_SECTIONS.flat();
const groups = entries.filter((e): e is NavGroup => e.kind === 'group');
const group = (id: string) => groups.find((g) => g.id === id)!;
const allLinks: NavLink[] = [
  ...entries.filter((e): e is NavLink => e.kind === 'link'),
  ...groups.flatMap((g) =>
    g.items.filter((i): i is NavLink => i.kind === 'link').map((l) => ({ ...l, label: `${g.label}/${l.label}` })),
  ),
];
const activeOn = (path: string) =>
  allLinks
    .filter((l) => isLinkActive(l, path))
    .map((l) => l.label)
    .sort();
const highlightedGroups = (path: string) =>
  groups
    .filter((g) => g.highlightedOn(path))
    .map((g) => g.id)
    .sort();

describe('sidebar highlight', () => {
  it.each([
    ['/', ['Dashboard'], []],
    ['/dashboard', [], []],
    ['/billing', ['Billing/Overview'], ['billing']],
    ['/billing/tax', ['Billing/Tax Rates'], []],
    ['/create-invoice', [], ['billing']],
    ['/quotes', ['Billing/Quotations'], ['billing']],
    ['/quotes/respond', [], ['billing']],
    ['/bookkeeping/transactions/allocated', ['Bookkeeping/Add Transaction', 'Bookkeeping/Allocated'], ['bookkeeping']],
    ['/bookkeeping/transactions', ['Bookkeeping/Add Transaction'], ['bookkeeping']],
    ['/payroll', ['Payroll/Employees'], ['payroll']],
    ['/payroll/payslips/drafts', ['Payroll/Process Payslips'], ['payroll']],
    ['/hr/contracts', ['Compliance/Contracts'], ['compliance']],
    ['/reports/tax', ['Reports/Tax'], ['reports']],
    ['/profile', ['Settings/Profile'], ['settings']],
    ['/settings/roles', ['Settings/Roles'], ['settings']],
    ['/clients/5', [], []],
  ])('%s highlights links %j and groups %j', (path, links, groupIds) => {
    expect(activeOn(path)).toEqual([...links].sort());
    expect(highlightedGroups(path)).toEqual([...groupIds].sort());
  });

  it('shows Admin only to platform admins and owners', () => {
    expect([canSeeAdmin('admin'), canSeeAdmin('owner'), canSeeAdmin('member'), canSeeAdmin(undefined)]).toEqual([
      true,
      true,
      false,
      false,
    ]);
  });

  it('collapsed groups lead somewhere the route table answers', () => {
    expect(groups.map((g) => [g.id, g.collapsedTo])).toEqual([
      ['billing', '/billing'],
      ['bookkeeping', '/bookkeeping'],
      ['compliance', '/hr/documentation'],
      ['payroll', '/payroll/employees'],
      ['reports', '/reports/revenue'],
      ['settings', '/settings/profile'],
    ]);
    expect(group('settings').items.map((i) => i.label)).toEqual([
      'Roles',
      'Users',
      'Profile',
      'Permissions',
      'Audit Log',
      'Payment Gateways',
    ]);
  });
});

describe('sidebar open groups', () => {
  const open = (path: string) =>
    Object.entries(initialOpenGroups(path))
      .filter(([, v]) => v)
      .map(([k]) => k)
      .sort();

  it.each([
    ['/', []],
    ['/bookkeeping/accounts', ['bookkeeping']],
    ['/payroll', ['payroll']],
    ['/hr/templates', ['compliance']],
    ['/reports/clients', ['reports']],
    ['/billing/tax', ['billing']],
    ['/create-quote', ['billing']],
    ['/portfolios/12', ['portfolios']],
    ['/portfolios/abc', []],
    ['/portfolios', []],
    ['/profile', ['settings']],
  ])('on mount at %s: %j', (path, expected) => {
    expect(open(path)).toEqual(expected);
  });

  it('re-evaluates only Billing and Settings after navigation', () => {
    const user = { ...initialOpenGroups('/'), reports: true, payroll: true, billing: true, settings: false };
    expect(openGroupsAfterNavigation(user, '/settings/users')).toEqual({
      ...user,
      billing: false,
      settings: true,
    });
  });
});
