import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';
import subsystemBoundaries from './scripts/eslint-subsystem-boundaries.js';

// Money and dates are formatted by core/lib/money and core/lib/dates only.
const ONE_FORMATTER = 'Format amounts with core/lib/money and dates with core/lib/dates (one formatter each).';
// Private formatters that predate that rule; each is converted to the shared ones and then leaves this list.
const PRIVATE_FORMATTERS = [
  'bookkeeping/statements/BalanceSheetView.tsx',
  'bookkeeping/statements/ProfitLossTable.tsx',
  'bookkeeping/statements/ProfitLossView.tsx',
  'bookkeeping/statements/TrialBalanceView.tsx',
  'hr/shared/documentText.ts',
  'payroll/employees/EmployeeRecordsTab.tsx',
  'payroll/payslips/PayslipDetailsView.tsx',
  'peripheral/affiliates/affiliateRules.ts',
  'sales/clients/detailsRules.ts',
  'sales/dashboard/dashboardRules.ts',
  'work/tasks/TaskCalendar.tsx',
  'work/projects/projectRules.ts',
  'work/tasks/taskRules.ts',
];

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/', 'coverage/', 'core/api/generated/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks, vessra: { rules: { 'subsystem-boundaries': subsystemBoundaries } } },
    rules: {
      '@typescript-eslint/no-explicit-any': 'error',
      // A leading underscore marks a parameter a signature needs but the body does not use.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      'vessra/subsystem-boundaries': 'error',
    },
  },
  {
    files: ['**/*.{ts,tsx}'],
    ignores: ['core/lib/money.ts', 'core/lib/dates.ts', '**/*.test.{ts,tsx}', ...PRIVATE_FORMATTERS],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: "NewExpression[callee.object.name='Intl'][callee.property.name=/^(NumberFormat|DateTimeFormat)$/]",
          message: ONE_FORMATTER,
        },
        { selector: 'CallExpression[callee.property.name=/^toLocale(String|DateString|TimeString)$/]', message: ONE_FORMATTER },
      ],
    },
  },
  {
    // The route table is the one place in core that names every view: it lazy-loads them so each
    // view stays its own chunk, and nothing else in core may reach into a subsystem.
    files: ['core/frame/routes.tsx'],
    rules: { 'vessra/subsystem-boundaries': 'off' },
  },
  {
    // Build and tool configuration runs on Node.
    files: ['*.{js,ts}', 'scripts/**/*.{js,mjs}'],
    languageOptions: { globals: globals.node },
  },
);
