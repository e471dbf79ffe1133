// The sidebar's entries and the rules that decide what is highlighted and which groups are open.
// Kept free of React so the rules are tested directly.

export type GroupId = 'portfolios' | 'billing' | 'bookkeeping' | 'compliance' | 'payroll' | 'reports' | 'settings';
export type IconName =
  | 'dashboard'
  | 'portfolios'
  | 'projects'
  | 'tasks'
  | 'clients'
  | 'services'
  | 'billing'
  | 'bookkeeping'
  | 'compliance'
  | 'payroll'
  | 'reports'
  | 'affiliates'
  | 'admin'
  | 'settings';

export interface NavLink {
  kind: 'link';
  label: string;
  to: string;
  icon?: IconName;
  /** Extra paths on which the entry is highlighted besides its own target. */
  alsoOn?: (path: string) => boolean;
  adminOnly?: boolean;
}
export interface NavHeading {
  kind: 'heading';
  label: string;
}
export interface NavGroup {
  kind: 'group';
  id: Exclude<GroupId, 'portfolios'>;
  label: string;
  icon: IconName;
  /** Where the group leads when the sidebar is collapsed (icons only). */
  collapsedTo: string;
  highlightedOn: (path: string) => boolean;
  items: Array<NavLink | NavHeading>;
}
/** "Portfolios": a plain link, except on a portfolio's own page where it opens a short list. */
export interface NavPortfolios {
  kind: 'portfolios';
  label: string;
  icon: IconName;
  to: string;
}
export type NavEntry = NavLink | NavGroup | NavPortfolios;

const starts =
  (...prefixes: string[]) =>
  (path: string) =>
    prefixes.some((p) => path.startsWith(p));
const link = (label: string, to: string, extra: Partial<NavLink> = {}): NavLink => ({ kind: 'link', label, to, ...extra });
const heading = (label: string): NavHeading => ({ kind: 'heading', label });

/** Sections in display order; a thin divider separates them. */
export const NAV_SECTIONS: NavEntry[][] = [
  [
    link('Dashboard', '/', { icon: 'dashboard' }),
    { kind: 'portfolios', label: 'Portfolios', icon: 'portfolios', to: '/portfolios' },
  ],
  [
    link('Projects', '/projects', { icon: 'projects' }),
    link('Tasks', '/tasks', { icon: 'tasks' }),
    link('Timesheets', '/timesheets', { icon: 'tasks' }),
  ],
  [
    link('Clients', '/clients', { icon: 'clients' }),
    link('Services', '/services', { icon: 'services' }),
    {
      kind: 'group',
      id: 'billing',
      label: 'Billing',
      icon: 'billing',
      collapsedTo: '/billing',
      highlightedOn: (p) => p === '/billing' || starts('/create-invoice', '/quotes', '/create-quote')(p),
      items: [
        link('Overview', '/billing'),
        link('Recurring', '/billing/recurring'),
        link('Reminders', '/billing/reminders'),
        link('Credit Notes', '/billing/credit-notes', { alsoOn: starts('/billing/credit-notes/') }),
        link('Tax Rates', '/billing/tax'),
        link('Quotations', '/quotes'),
      ],
    },
  ],
  [
    {
      kind: 'group',
      id: 'bookkeeping',
      label: 'Bookkeeping',
      icon: 'bookkeeping',
      collapsedTo: '/bookkeeping',
      highlightedOn: starts('/bookkeeping'),
      items: [
        link('Overview', '/bookkeeping'),
        link('Accounts', '/bookkeeping/accounts'),
        link('Posting Settings', '/bookkeeping/posting-settings'),
        link('VAT', '/bookkeeping/vat', { alsoOn: starts('/bookkeeping/vat') }),
        heading('Transactions'),
        link('Add Transaction', '/bookkeeping/transactions/batch', { alsoOn: starts('/bookkeeping/transactions') }),
        link('Allocated', '/bookkeeping/transactions/allocated'),
        link('Journal Entry', '/bookkeeping/journal'),
        link('Opening Balances', '/bookkeeping/opening-balances'),
        link('Bank Accounts', '/bookkeeping/bank-accounts', { alsoOn: starts('/bookkeeping/bank-accounts') }),
        link('Banking', '/bookkeeping/banking'),
        link('Bank Rules', '/bookkeeping/banking/rules'),
        link('Bank Matching', '/bookkeeping/banking/matching'),
        link('Bank Reconciliation', '/bookkeeping/banking/reconcile'),
        heading('Reporting'),
        link('Balance Sheet', '/bookkeeping/balance-sheet'),
        link('Trial Balance', '/bookkeeping/trial-balance'),
        link('Profit & Loss', '/bookkeeping/profit-loss'),
        link('Audit Trail', '/bookkeeping/audit-trail'),
      ],
    },
  ],
  [
    {
      kind: 'group',
      id: 'compliance',
      label: 'Compliance',
      icon: 'compliance',
      // No view answers "/hr/documents"; the documentation list is the group's natural landing page.
      collapsedTo: '/hr/documentation',
      highlightedOn: starts('/hr'),
      items: [link('Templates', '/hr/templates'), link('Documentation', '/hr/documentation'), link('Contracts', '/hr/contracts')],
    },
    {
      kind: 'group',
      id: 'payroll',
      label: 'Payroll',
      icon: 'payroll',
      collapsedTo: '/payroll/employees',
      highlightedOn: starts('/payroll'),
      items: [
        link('Employees', '/payroll/employees', { alsoOn: (p) => p === '/payroll' }),
        link('Deduction Types', '/payroll/deductions'),
        link('Allowance Types', '/payroll/allowances/types'),
        link('Leave Types', '/payroll/leave/types'),
        link('Employer Contributions', '/payroll/employer-contributions'),
        heading('Runs'),
        link('Payroll Runs', '/payroll/runs'),
        link('Create Run', '/payroll/runs/create'),
        link('Process Payslips', '/payroll/payslips/pending', { alsoOn: (p) => p === '/payroll/payslips/drafts' }),
        heading('Returns'),
        link('Tax Returns', '/payroll/returns', { alsoOn: (p) => p.startsWith('/payroll/returns/') }),
        link('Certificates', '/payroll/certificates'),
        link('UIF Declaration', '/payroll/uif-declaration'),
        link('Payroll Settings', '/payroll/settings'),
      ],
    },
  ],
  [
    {
      kind: 'group',
      id: 'reports',
      label: 'Reports',
      icon: 'reports',
      collapsedTo: '/reports/revenue',
      highlightedOn: starts('/reports'),
      items: [
        link('Revenue', '/reports/revenue'),
        link('Invoices', '/reports/invoices'),
        link('Clients', '/reports/clients'),
        link('Aged Debtors', '/reports/aged-debtors'),
        link('Services', '/reports/services'),
        link('Tax', '/reports/tax'),
      ],
    },
  ],
  [
    link('Affiliates', '/affiliates', { icon: 'affiliates' }),
    link('Admin', '/admin', { icon: 'admin', adminOnly: true }),
    {
      kind: 'group',
      id: 'settings',
      label: 'Settings',
      icon: 'settings',
      collapsedTo: '/settings/profile',
      highlightedOn: (p) => p.startsWith('/settings') || p === '/profile',
      items: [
        link('Roles', '/settings/roles'),
        link('Users', '/settings/users'),
        link('Profile', '/settings/profile', { alsoOn: (p) => p === '/profile' }),
        link('Permissions', '/settings/permissions'),
        link('Audit Log', '/settings/audit-log'),
        link('Payment Gateways', '/settings/payment-gateways'),
      ],
    },
  ],
];

export function isLinkActive(entry: NavLink, path: string): boolean {
  return path === entry.to || (entry.alsoOn?.(path) ?? false);
}

/** The id of the portfolio whose page is open, for the sidebar's short portfolio list. */
export function portfolioPageId(path: string): string | null {
  const m = /^\/portfolios\/([^/]+)\/?$/.exec(path);
  return m ? m[1] : null;
}

export function canSeeAdmin(globalRole: unknown): boolean {
  return globalRole === 'admin' || globalRole === 'owner';
}

export type OpenGroups = Record<GroupId, boolean>;

const billingOpenOn = (p: string) =>
  p === '/billing' ||
  starts('/create-invoice', '/quotes', '/billing/tax', '/billing/recurring', '/billing/reminders', '/create-quote')(p);
const settingsOpenOn = (p: string) => p.startsWith('/settings') || p === '/profile';

export function initialOpenGroups(path: string): OpenGroups {
  return {
    portfolios: /^\/portfolios\/\d+\/?$/.test(path),
    billing: billingOpenOn(path),
    bookkeeping: path.startsWith('/bookkeeping'),
    compliance: path.startsWith('/hr'),
    payroll: path.startsWith('/payroll'),
    reports: path.startsWith('/reports'),
    settings: settingsOpenOn(path),
  };
}

/** After navigation "Billing" and "Settings" follow the path again; the rest keep the user's choice. */
export function openGroupsAfterNavigation(previous: OpenGroups, path: string): OpenGroups {
  return { ...previous, billing: billingOpenOn(path), settings: settingsOpenOn(path) };
}
