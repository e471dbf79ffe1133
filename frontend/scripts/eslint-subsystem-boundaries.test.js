// Runs with `node --test` (part of `npm run lint`): the boundary rule on the import forms it must see.
import { describe, it } from 'node:test';
import { RuleTester } from 'eslint';
import tseslint from 'typescript-eslint';
import rule from './eslint-subsystem-boundaries.js';

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

const root = '/repo/frontend';
const tester = new RuleTester({ languageOptions: { parser: tseslint.parser } });
const at = (file) => `${root}/${file}`;
const options = [{ root }];

tester.run('subsystem-boundaries', rule, {
  valid: [
    { filename: at('sales/clients/ClientListView.tsx'), code: "import { cn } from '@/core/ui';", options },
    { filename: at('sales/clients/ClientListView.tsx'), code: "import { x } from '../tax/taxRateRules';", options },
    { filename: at('sales/clients/ClientListView.tsx'), code: "import { x } from '../../core/ui';", options },
    { filename: at('admin/portfolios/a.ts'), code: "import { useState } from 'react';", options },
    { filename: at('core/frame/TopBar.tsx'), code: "import { cn } from '../ui';", options },
    // Files outside a subsystem folder (tool configuration) are not checked.
    { filename: at('vite.config.ts'), code: "import x from './sales/clients/x';", options },
  ],
  invalid: [
    ['sales/clients/a.ts', "import { x } from '@/admin/portfolios/portfolioForm';"],
    ['sales/clients/a.ts', "import { x } from '../../admin/portfolios/portfolioForm';"],
    ['sales/clients/a.ts', "export * from '@/hr/leave';"],
    ['sales/clients/a.ts', "export { x } from '@/hr/leave';"],
    ['sales/clients/a.ts', "const View = () => import('@/payroll/runs/PayrollRunListView');"],
    ['sales/clients/a.ts', "type Api = typeof import('@/work/projects/api');"],
    ['core/frame/TopBar.tsx', "import { x } from '@/sales/clients/clientRules';"],
    ['core/frame/TopBar.tsx', "import { x } from '../../sales/clients/clientRules';"],
  ].map(([file, code]) => ({ filename: at(file), code, options, errors: [{ messageId: 'crossing' }] })),
});
