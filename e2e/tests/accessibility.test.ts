// Every built view, and the dialogs its page opens, scanned with axe in the light and the dark
// theme: no serious or critical violation (colour contrast above all). A new view is one more entry
// in the lists below.
import type { Locator, Page } from '@playwright/test';
import { expectNoSeriousA11yViolations } from '../harness/a11y';
import { expect, test } from '../harness/fixtures';

interface ViewToScan {
  name: string;
  path: string | ((portfolioId: string) => string);
  /** Visible once the view has rendered its content. */
  ready: (page: Page) => Locator;
  /** Dialogs the view opens, each scanned open and then closed with Escape. */
  dialogs?: DialogToScan[];
}

interface DialogToScan {
  name: string;
  /** Opens the dialog and returns it. */
  open: (page: Page) => Promise<Locator>;
}

const heading = (name: string) => (page: Page) => page.getByRole('heading', { name, level: 1 });

/** A dialog behind a button of the view, found by its title (or the only dialog open). */
const fromButton = (button: string, title?: string): DialogToScan => ({
  name: title ?? button,
  open: async (page) => {
    await page.getByRole('button', { name: button }).click();
    return title ? page.getByRole('dialog', { name: title }) : page.getByRole('dialog');
  },
});

/** A dialog behind a button on another tab of the view, titled like the button. */
const behindTab = (tab: string, button: string): DialogToScan => ({
  name: button,
  open: async (page) => {
    await page.getByRole('tab', { name: tab }).click();
    await page.getByRole('button', { name: button }).click();
    return page.getByRole('dialog', { name: button });
  },
});

/** The portfolio deletion dialog with the word typed, so its destructive button is enabled. */
const portfolioDeletion: DialogToScan = {
  name: 'Delete portfolio',
  open: async (page) => {
    await page.getByRole('button', { name: /^Actions for / }).first().click();
    await page.getByRole('menuitem', { name: 'Delete Portfolio' }).click();
    const dialog = page.getByRole('dialog', { name: 'Delete portfolio' });
    await dialog.getByPlaceholder('Type delete to confirm').fill('delete');
    await expect(dialog.getByRole('button', { name: 'Delete', exact: true })).toBeEnabled();
    return dialog;
  },
};

const PUBLIC_VIEWS: ViewToScan[] = [
  { name: 'sign-in', path: '/login', ready: heading('Login To Vessra') },
  { name: 'sign-up', path: '/signup', ready: (page) => page.getByText('Step 1 of 4') },
  { name: 'forgot password', path: '/forgot-password', ready: (page) => page.getByRole('heading', { name: 'Reset your password' }) },
  { name: 'reset password', path: '/reset-password?token=unused', ready: (page) => page.getByText('Set a new password') },
  { name: 'confirm e-mail', path: '/verify-email?token=unused', ready: (page) => page.getByText(/invalid, already used or has expired/) },
  { name: 'not found', path: '/no/such/page', ready: (page) => page.getByRole('heading', { name: '404' }) },
  { name: 'accept invitation', path: '/accept-invite?token=unused', ready: heading('Accept Invitation') },
  { name: 'payment complete', path: '/public/payment/complete', ready: heading('Payment Complete') },
  { name: 'payment cancelled', path: '/public/payment/cancelled', ready: heading('Payment Cancelled') },
  { name: 'quote response', path: '/quotes/respond?token=unused', ready: (page) => page.getByRole('button', { name: 'Accept' }) },
  { name: 'contract signing', path: '/contracts/sign?token=unused', ready: (page) => page.getByText('Check that your link is correct or request a new one.') },
  { name: 'acknowledgement', path: '/acknowledge?token=unused', ready: (page) => page.getByText('Acknowledgement link not found') },
];

const SIGNED_IN_VIEWS: ViewToScan[] = [
  { name: 'dashboard frame', path: '/dashboard', ready: (page) => page.getByRole('navigation', { name: 'Main' }) },
  {
    name: 'portfolios',
    path: '/portfolios',
    ready: heading('Portfolios'),
    dialogs: [fromButton('New Portfolio', 'Create New Portfolio'), portfolioDeletion],
  },
  { name: 'portfolio details', path: (id) => `/portfolios/${id}`, ready: (page) => page.getByText('Financial Summary') },
  { name: 'clients', path: '/clients', ready: heading('Clients'), dialogs: [fromButton('Add Client')] },
  { name: 'tax rates', path: '/billing/tax', ready: heading('Tax Rates'), dialogs: [fromButton('New rate', 'Create Tax Rate')] },
  { name: 'payment reminders', path: '/billing/reminders', ready: heading('Payment Reminders') },
  { name: 'credit notes', path: '/billing/credit-notes', ready: heading('Credit Notes') },
  {
    name: 'recurring invoices',
    path: '/billing/recurring',
    ready: (page) => page.getByText('No recurring invoices yet.'),
    dialogs: [fromButton('New recurring invoice', 'New recurring invoice')],
  },
  { name: 'catalogue', path: '/services', ready: heading('Services & Products'), dialogs: [fromButton('Add Group', 'New Service Group')] },
  // A portfolio without a financial year is asked to set one up as the overview opens.
  {
    name: 'bookkeeping overview',
    path: '/bookkeeping',
    ready: (page) => page.getByRole('dialog', { name: 'Set up Financial Year' }),
  },
  {
    name: 'chart of accounts',
    path: '/bookkeeping/accounts',
    ready: heading('Chart of Accounts'),
    dialogs: [fromButton('Add Account', 'Add New Account'), fromButton('Generic Set', 'Add Generic Accounts')],
  },
  { name: 'accounts wizard', path: '/bookkeeping/accounts/wizard', ready: (page) => page.getByLabel('Select Bank Account', { exact: true }) },
  { name: 'batch transactions', path: '/bookkeeping/transactions/batch', ready: heading('Batch Transactions') },
  { name: 'transactions', path: '/bookkeeping/transactions', ready: (page) => page.getByText('No transactions') },
  { name: 'allocated transactions', path: '/bookkeeping/transactions/allocated', ready: (page) => page.getByText('No transactions') },
  { name: 'unallocated transactions', path: '/bookkeeping/transactions/unallocated', ready: (page) => page.getByText('No transactions') },
  { name: 'journal entry', path: '/bookkeeping/journal', ready: heading('Journal Entry') },
  { name: 'opening balances', path: '/bookkeeping/opening-balances', ready: heading('Opening Balances') },
  { name: 'banking', path: '/bookkeeping/banking', ready: heading('Banking') },
  {
    name: 'bank rules',
    path: '/bookkeeping/banking/rules',
    ready: (page) => page.getByText('No bank rules yet.'),
    dialogs: [fromButton('New rule', 'New bank rule')],
  },
  { name: 'bank matching', path: '/bookkeeping/banking/matching', ready: heading('Bank Matching') },
  { name: 'bank reconciliation', path: '/bookkeeping/banking/reconcile', ready: heading('Bank Reconciliation') },
  {
    name: 'bank accounts',
    path: '/bookkeeping/bank-accounts',
    ready: (page) => page.getByText('No bank accounts yet'),
    dialogs: [fromButton('Add bank account')],
  },
  { name: 'bank statement import', path: '/bookkeeping/bank-accounts/import', ready: heading('Import bank statement') },
  {
    name: 'balance sheet',
    path: '/bookkeeping/balance-sheet',
    ready: (page) => page.getByText('Assets must equal Liabilities + Equity'),
    dialogs: [fromButton('Email PDF', 'Send Balance Sheet')],
  },
  {
    name: 'profit and loss',
    path: '/bookkeeping/profit-loss',
    ready: (page) => page.getByText('Quick Analysis'),
    dialogs: [fromButton('Email PDF', 'Send Profit & Loss')],
  },
  {
    name: 'trial balance',
    path: '/bookkeeping/trial-balance',
    ready: (page) => page.getByText('Balanced (Debits = Credits)'),
    dialogs: [fromButton('Email PDF', 'Send Trial Balance')],
  },
  { name: 'posting settings', path: '/bookkeeping/posting-settings', ready: (page) => page.getByText(/Nothing posts yet/) },
  { name: 'audit trail', path: '/bookkeeping/audit-trail', ready: (page) => page.getByText('No changes recorded') },
  { name: 'users and invitations', path: '/settings/users', ready: heading('Users & Invitations') },
  { name: 'roles', path: '/settings/roles', ready: heading('User Roles') },
  { name: 'permissions', path: '/settings/permissions', ready: (page) => page.getByRole('tab', { name: /^Client/ }) },
  { name: 'audit log', path: '/settings/audit-log', ready: heading('Audit log') },
  { name: 'notifications', path: '/notifications', ready: heading('Notifications') },
  { name: 'profile', path: '/profile', ready: heading('User Profile') },
  { name: 'affiliates', path: '/affiliates', ready: (page) => page.getByText('No links yet. Create your first one above.') },
  { name: 'employees', path: '/payroll/employees', ready: heading('Employee Management') },
  { name: 'new employee', path: '/payroll/employees/add', ready: heading('Add Employee') },
  { name: 'deduction types', path: '/payroll/deductions', ready: heading('Deduction Types'), dialogs: [fromButton('New Deduction', 'New Deduction')] },
  { name: 'allowance types', path: '/payroll/allowances/types', ready: heading('Allowance Types'), dialogs: [fromButton('New Allowance', 'New Allowance')] },
  {
    name: 'employer contribution types',
    path: '/payroll/employer-contributions',
    ready: heading('Employer Contributions'),
    dialogs: [fromButton('New Type', 'New Employer Contribution Type')],
  },
  {
    name: 'leave types',
    path: '/payroll/leave/types',
    ready: (page) => page.getByText('No leave types defined.'),
    dialogs: [fromButton('Add Type', 'Add Leave Type')],
  },
  { name: 'payroll runs', path: '/payroll/runs', ready: (page) => page.getByText('No payroll runs yet') },
  { name: 'new payroll run', path: '/payroll/runs/create', ready: heading('Create Payroll Run') },
  { name: 'payroll settings', path: '/payroll/settings', ready: (page) => page.getByRole('button', { name: 'Save settings' }) },
  { name: 'certificates', path: '/payroll/certificates', ready: (page) => page.getByText('No certificates for this period yet') },
  { name: 'UIF declaration', path: '/payroll/uif-declaration', ready: heading('UIF declaration') },
  { name: 'tax returns', path: '/payroll/returns', ready: (page) => page.getByText(/No processed payroll yet/) },
  { name: 'reconciliation', path: '/payroll/returns/reconciliation', ready: heading('EMP501 reconciliation') },
  { name: 'payslips', path: '/payroll/payslips', ready: (page) => page.getByText('Select an employee above to fetch payslips.') },
  { name: 'pending payslips', path: '/payroll/payslips/pending', ready: (page) => page.getByText('No pending payslips found') },
  { name: 'employee payslips', path: '/payroll/employee/NOBODY/payslips', ready: (page) => page.getByText('Employee / Payslips') },
  { name: 'payslip details', path: '/payroll/payslip/details/NOBODY/999999', ready: (page) => page.getByText('Payslip not found') },
  { name: 'payslip', path: '/payroll/payslip/NOBODY/PR-9999', ready: (page) => page.getByText('Could not load payslip') },
  { name: 'billing', path: '/billing', ready: heading('Billing & Invoicing'), dialogs: [fromButton('Create Client'), fromButton('Numbering', 'Invoice numbering')] },
  { name: 'new invoice', path: '/create-invoice', ready: heading('Create Invoice') },
  { name: 'quotes', path: '/quotes', ready: (page) => page.getByText('No quotes found.') },
  { name: 'new quote', path: '/create-quote', ready: heading('Create New Quote') },
  { name: 'edit quote', path: '/quote/1', ready: heading('Edit Quote') },
  { name: 'client details', path: '/clients/1?mock=1', ready: (page) => page.getByText('Gross billed') },
  { name: 'projects', path: '/projects', ready: heading('Projects'), dialogs: [fromButton('New Project', 'Create New Project')] },
  { name: 'missing project', path: '/project/999999', ready: (page) => page.getByText('Project not found') },
  { name: 'task list', path: '/tasks?view=list', ready: heading('All Tasks'), dialogs: [fromButton('New Task', 'Create New Task')] },
  { name: 'task board', path: '/tasks?view=board', ready: (page) => page.getByTestId('column-todo') },
  { name: 'task calendar', path: '/tasks?view=calendar', ready: (page) => page.getByText('No tasks scheduled') },
  { name: 'timesheets', path: '/timesheets', ready: heading('Timesheets') },
  {
    name: 'dashboard',
    path: '/dashboard',
    ready: (page) => page.getByText('Revenue Trend'),
    dialogs: [
      {
        name: 'Command palette',
        open: async (page) => {
          await page.keyboard.press('Control+k');
          await page.getByRole('combobox', { name: /Go to a view/ }).fill('client');
          return page.getByRole('dialog', { name: 'Go to or search' });
        },
      },
      {
        name: 'Keyboard shortcuts',
        open: async (page) => {
          await page.locator('body').press('?');
          return page.getByRole('dialog', { name: 'Keyboard shortcuts' });
        },
      },
    ],
  },
  { name: 'revenue report', path: '/reports/revenue', ready: (page) => page.getByText('Outstanding Ratio') },
  { name: 'invoices report', path: '/reports/invoices', ready: (page) => page.getByText('Status Breakdown', { exact: true }) },
  { name: 'clients report', path: '/reports/clients', ready: (page) => page.getByText('No top client data available for this range.') },
  { name: 'services report', path: '/reports/services', ready: (page) => page.getByText('Module Status') },
  { name: 'tax report', path: '/reports/tax', ready: (page) => page.getByText('By Status') },
  { name: 'aged debtors', path: '/reports/aged-debtors', ready: (page) => page.getByText('No client owes anything on this date.') },
  {
    name: 'payment gateways',
    path: '/settings/payment-gateways',
    ready: heading('Payment Gateways'),
    dialogs: [fromButton('Add Gateway', 'Add New Payment Gateway')],
  },
  {
    name: 'document templates',
    path: '/hr/templates',
    ready: heading('Templates'),
    dialogs: [fromButton('New Policy', 'Create Policy Template - Step 1 of 3')],
  },
  {
    name: 'contracts',
    path: '/hr/contracts',
    ready: (page) => page.getByText('No employee contracts'),
    dialogs: [fromButton('New Employee Contract', 'Create Employee Contract - Step 1 of 4')],
  },
  {
    name: 'hr documentation',
    path: '/hr/documentation',
    ready: (page) => page.getByText('No documents'),
    dialogs: [
      fromButton('New Document', 'Create Document - Step 1 of 4'),
      behindTab('Warnings', 'New Warning'),
      behindTab('Terminations', 'New Termination'),
    ],
  },
];

const THEMES = ['light', 'dark'] as const;
// The frame keeps the chosen theme under this local-storage key (frontend/core/frame/theme.ts).
const THEME_KEY = 'clickup-theme';

async function useTheme(page: Page, theme: (typeof THEMES)[number]): Promise<void> {
  await page.addInitScript(([key, value]) => window.localStorage.setItem(key, value), [THEME_KEY, theme]);
}

async function scanViews(page: Page, views: ViewToScan[], theme: string, portfolioId = ''): Promise<void> {
  for (const view of views) {
    await page.goto(typeof view.path === 'string' ? view.path : view.path(portfolioId));
    await expect(view.ready(page)).toBeVisible();
    await expect(page.locator('html')).toHaveClass(new RegExp(`\\b${theme}\\b`));
    await expectNoSeriousA11yViolations(page, `${view.name} (${theme})`);
    for (const opener of view.dialogs ?? []) {
      const dialog = await opener.open(page);
      await expect(dialog).toBeVisible();
      await expectNoSeriousA11yViolations(page, `${view.name}, dialog "${opener.name}" (${theme})`);
      await page.keyboard.press('Escape');
      await expect(dialog).toBeHidden();
    }
  }
}

for (const theme of THEMES) {
  test(`signed-out views pass the accessibility scan in the ${theme} theme`, async ({ page }) => {
    await useTheme(page, theme);
    await scanViews(page, PUBLIC_VIEWS, theme);
  });

  test(`signed-in views pass the accessibility scan in the ${theme} theme`, async ({ signedIn }) => {
    const { page, session } = signedIn;
    await useTheme(page, theme);
    await scanViews(page, SIGNED_IN_VIEWS, theme, String(session.portfolio.id));
  });
}

// By keyboard alone: the skip link comes first and moves focus into the content, Tab then reaches
// the view's main action with a ring that stands out from the page in either theme, the action's
// dialog keeps focus inside it, and closing the dialog hands focus back to the action.
const KEYBOARD_VIEWS = [
  { path: '/projects', action: 'New Project', dialog: 'Create New Project' },
  { path: '/clients', action: 'Add Client' },
  { path: '/hr/contracts', action: 'New Employee Contract', dialog: 'Create Employee Contract - Step 1 of 4' },
  { path: '/tasks?view=list', action: 'New Task', dialog: 'Create New Task' },
];
const MAX_TABS = 60;

interface FocusSeen {
  label: string;
  isAction: boolean;
  /** Contrast of the focus indicator against the page behind it, 0 without any indicator. */
  contrast: number;
}

/** What has focus, and how well its outline (or ring) stands out from the page background. */
async function focusSeen(page: Page, action: string): Promise<FocusSeen> {
  return page.evaluate((actionName) => {
    const el = document.activeElement as HTMLElement | null;
    const rgb = (text: string) => (text.match(/[\d.]+/g) ?? []).map(Number);
    const luminance = ([r, g, b]: number[]) => {
      const channel = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    const ratio = (a: number[], b: number[]) => {
      const [x, y] = [luminance(a), luminance(b)];
      return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
    };
    if (!el || el === document.body) return { label: 'nothing', isAction: false, contrast: 0 };
    const style = getComputedStyle(el);
    const page = rgb(getComputedStyle(document.body).backgroundColor);
    const label = `${el.tagName.toLowerCase()} "${(el.getAttribute('aria-label') ?? el.textContent ?? '').trim().slice(0, 40)}"`;
    const isAction = el.tagName === 'BUTTON' && (el.textContent ?? '').trim() === actionName;
    let contrast = 0;
    const outline = rgb(style.outlineColor);
    if (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 && (outline[3] ?? 1) > 0) {
      contrast = ratio(outline, page);
    } else if (style.boxShadow && style.boxShadow !== 'none') {
      contrast = ratio(rgb(style.boxShadow), page);
    }
    return { label, isAction, contrast };
  }, action);
}

for (const theme of THEMES) {
  test(`the keyboard reaches each view's main action with a visible ring in the ${theme} theme`, async ({ signedIn }) => {
    const { page } = signedIn;
    await useTheme(page, theme);
    for (const view of KEYBOARD_VIEWS) {
      await page.goto(view.path);
      const action = page.getByRole('button', { name: view.action });
      await expect(action).toBeVisible();
      await page.waitForLoadState('networkidle');

      await page.keyboard.press('Tab');
      const skip = page.getByRole('link', { name: 'Skip to main content' });
      await expect(skip).toBeFocused();
      await expect(skip).toBeInViewport();
      await page.keyboard.press('Enter');
      await expect(page.locator('main')).toBeFocused();

      const faint: string[] = [];
      let reached = false;
      for (let step = 0; step < MAX_TABS && !reached; step++) {
        await page.keyboard.press('Tab');
        const seen = await focusSeen(page, view.action);
        if (seen.contrast < 3) faint.push(`${seen.label}: ${seen.contrast.toFixed(2)}:1`);
        reached = seen.isAction;
      }
      expect(reached, `Tab reaches "${view.action}" on ${view.path}`).toBe(true);
      expect(faint, `focus rings under 3:1 on ${view.path} (${theme})`).toEqual([]);

      if (!view.dialog) continue;
      await page.keyboard.press('Enter');
      const dialog = page.getByRole('dialog', { name: view.dialog });
      await expect(dialog).toBeVisible();
      for (let step = 0; step < 25; step++) {
        await page.keyboard.press('Tab');
        expect(await dialog.evaluate((d) => d.contains(document.activeElement)), `focus stays in "${view.dialog}"`).toBe(true);
      }
      await page.keyboard.press('Escape');
      await expect(dialog).toBeHidden();
      await expect(action).toBeFocused();
    }
  });
}
