// The service's recorded replies (service/contract/samples/) through the payroll API modules:
// each call must hand back the record the reply carries, read from the one place the service puts it.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { OperationId } from '@/core/api/contract';
import { sampleData } from '@/core/testing/contractSamples';
import { serveSample } from '@/core/testing/serveSamples';
import { employeesApi } from './employees/api';
import { payslipsApi } from './payslips/api';
import { payrollReturnsApi } from './returns/api';
import { payrollRunsApi } from './runs/api';

afterEach(() => vi.unstubAllGlobals());

describe('payroll readers over the service replies', () => {
  it.each<[OperationId, string, () => Promise<unknown>, () => unknown]>([
    ['listEmployees', 'GET /portfolios/7/employees', () => employeesApi.list(7), () => sampleData('listEmployees').employees],
    ['getEmployee', 'GET /portfolios/7/employees/5', () => employeesApi.get(7, 5), () => sampleData('getEmployee').employee],
    [
      'createEmployee',
      'POST /portfolios/7/employees',
      () => employeesApi.create(7, {}),
      () => sampleData('createEmployee').employee,
    ],
    [
      'updateEmployee',
      'PATCH /portfolios/7/employees/5',
      () => employeesApi.update(7, 5, {}),
      () => sampleData('updateEmployee').employee,
    ],
    [
      'listPayrollRuns',
      'GET /portfolios/7/payroll/runs',
      () => payrollRunsApi.list(7),
      () => {
        const data = sampleData('listPayrollRuns');
        return { items: data.runs, total: data.total, pagination: data.pagination };
      },
    ],
    [
      'createPayrollRun',
      'POST /portfolios/7/payroll/runs',
      () => payrollRunsApi.create(7, {}),
      () => sampleData('createPayrollRun').run,
    ],
    [
      'processPayrollRun',
      'POST /portfolios/7/payroll/runs/2/process',
      () => payrollRunsApi.process(7, 2),
      () => sampleData('processPayrollRun').run,
    ],
    [
      'listEmployeePayslips',
      'GET /portfolios/7/employees/E1/payslips',
      () => payslipsApi.forEmployee(7, 'E1'),
      () => {
        const data = sampleData('listEmployeePayslips');
        return { items: data.payslips, total: data.total, pagination: data.pagination };
      },
    ],
    [
      'getPayrollSettings',
      'GET /portfolios/7/payroll/settings',
      () => payrollReturnsApi.employer(7),
      () => sampleData('getPayrollSettings').employer,
    ],
    [
      'savePayrollSettings',
      'PUT /portfolios/7/payroll/settings',
      () => payrollReturnsApi.saveEmployer(7, {}),
      () => sampleData('savePayrollSettings').employer,
    ],
    [
      'getEmployeePayrollDetails',
      'GET /portfolios/7/employees/E1/payroll-details',
      () => payrollReturnsApi.employeeDetails(7, 'E1'),
      () => sampleData('getEmployeePayrollDetails').details,
    ],
    [
      'saveEmployeePayrollDetails',
      'PUT /portfolios/7/employees/E1/payroll-details',
      () => payrollReturnsApi.saveEmployeeDetails(7, 'E1', {}),
      () => sampleData('saveEmployeePayrollDetails').details,
    ],
    [
      'listTaxCertificates',
      'GET /portfolios/7/payroll/certificates?year=2026&period=interim',
      () => payrollReturnsApi.certificates(7, 2026, 'interim'),
      () => sampleData('listTaxCertificates'),
    ],
    [
      'generateTaxCertificates',
      'POST /portfolios/7/payroll/certificates',
      () => payrollReturnsApi.generateCertificates(7, 2026, 'interim'),
      () => sampleData('generateTaxCertificates'),
    ],
    [
      'getPayrollRunBankPayments',
      'GET /portfolios/7/payroll/runs/2/bank-payments',
      () => payrollReturnsApi.bankPayments(7, 2),
      () => sampleData('getPayrollRunBankPayments').payments,
    ],
  ])('%s', async (operation, line, call, expected) => {
    const sent = serveSample(operation);
    expect(await call()).toEqual(expected());
    expect(sent).toEqual([line]);
  });
});
